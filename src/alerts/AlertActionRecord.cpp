// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/AlertAction.h"
#include "persistence/Archive.h"

namespace {
constexpr std::uint32_t kVersion = 0x00010000;
}  // namespace

// The same calls both load and store, so the order of the calls is the record's layout.
void CAlertAction::Serialize(CArchive& ar)
{
    std::uint32_t dwVersion = kVersion;
    // On load, the stored version lands in a local and is then dropped.
    ar.Value(dwVersion);  // not tested on load
    ar.Value(m_strName);
    ar.Value(m_dwFlags);
    ar.Reserved32(3);
    ar.Value(m_strFile);
    ar.ReservedStrings(ReservedStringCount());
    ar.Reserved32(3);
}
