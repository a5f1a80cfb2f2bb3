// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Server.h"
#include "persistence/Archive.h"

namespace {
constexpr std::uint32_t kMagic = 0x52565253;  // "SRVR"
constexpr std::uint32_t kVersion = 0x00010000;
}  // namespace

void CServer::Serialize(CArchive& ar)
{
    ar.Magic(kMagic);
    ar.Version(kVersion);
    std::int64_t tStamp = ar.m_tNow;
    ar.Time(tStamp);  // nothing reads it back

    ar.Value(m_strDescription);
    ar.Value(m_dwFlags);
    // A record saved while its property sheet was open would otherwise load with its
    // checks suppressed for good.
    if (ar.IsLoading())
        m_dwFlags &= ~SRV_EDITING;
    ar.Reserved32(5);
    ar.Value(m_strHost);
    ar.Value(m_strPort);
    ar.ReservedStrings(1);
    ar.Value(m_nFrequency);
    ar.Value(m_nAlertAfter);
    ar.Value(m_nRttTimeout);
    ar.Reserved32(1);
    ar.Value(m_nChecks);
    ar.Value(m_nFailures);
    ar.Value(m_nAlerts);
    ar.Reserved32(4);
    ar.Value(m_dtAlertStart);
    ar.Value(m_dtLastCheck);
    ar.ReservedDates(3);
    ar.Reserved32(6);
    ar.ReservedStrings(4);
    ar.Reserved32(3);
    ar.ObjectList(m_listSounds, "CSoundEvent");
    ar.ObjectList(m_listBatches, "CBatch");
}
