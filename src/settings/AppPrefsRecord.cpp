// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's layout: a fixed header of settings, the column widths, the global
// server record, the monitors, the log file settings and the e-mail settings.
#include "persistence/Archive.h"
#include "settings/AppPrefs.h"

namespace {
constexpr std::uint32_t kMagic = 0x4E4C524B;  // "KRLN"
constexpr std::uint32_t kFirstFormatWithEmail = 0x00020000;
}  // namespace

void CAppPrefs::Serialize(CArchive& ar)
{
    ar.Magic(kMagic);
    // The format is kept even when it is too new: the recovery question depends on it.
    std::uint32_t dwFormat = FORMAT_VERSION;
    ar.Value(dwFormat);
    if (ar.IsLoading()) {
        m_dwFileFormat = dwFormat;
        if (dwFormat > FORMAT_VERSION)
            ar.ThrowBadIndex();
    }
    std::int64_t tSaved = ar.m_tNow;
    ar.Time(tSaved);  // nothing reads it back
    std::uint32_t dwWriter = m_dwAppVersion;
    ar.Value(dwWriter);
    if (ar.IsLoading())
        m_dwFileAppVersion = dwWriter;
    ar.Reserved32(2);
    ar.ReservedStrings(1);
    ar.Reserved32(5);

    ar.Value(m_bOnTop);  // offset 56
    for (std::int32_t& n : m_rcWindow)
        ar.Value(n);
    ar.Value(m_nShowState);
    ar.Value(m_bWindowVisible);
    ar.Value(m_nOptionsPage);
    ar.Reserved32(2);
    ar.ReservedStrings(1);
    ar.Reserved32(4);
    ar.Value(m_dwOptions);  // offset 116
    ar.Reserved32(2);
    ar.Value(m_nConnectionType);
    ar.Reserved32(3);
    ar.Value(m_nMonitorPage);  // offset 144
    ar.Value(m_dwToolbarState);
    ar.Value(m_dwStatusBarState);
    ar.Reserved32(2);
    ar.Value(m_nListPaneHeight);  // offset 164
    ar.Value(m_nSortColumn);
    ar.Reserved32(2);
    ar.Value(m_bLogWindow);  // offset 180
    ar.Value(m_nLogCapacity);
    ar.Reserved32(1);
    ar.ReservedStrings(2);
    ar.Reserved32(3);
    ar.Array(m_arrColumnWidths);  // offset 212

    m_globalServer.Serialize(ar);  // without a class tag
    ar.ObjectList(m_listServers, "CServer");
    m_log.Serialize(ar);
    if (ar.IsStoring() || dwFormat >= kFirstFormatWithEmail)
        m_email.Serialize(ar);
}
