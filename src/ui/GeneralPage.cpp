// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GeneralPage.h"

#include "platform/FileOps.h"
#include "settings/AppPrefs.h"
#include "ui/SystemErrorText.h"

CGeneralPage CGeneralPage::Load(const CAppPrefs& prefs, bool bStartupEntry)
{
    CGeneralPage page;
    page.m_bRunAtStartup = bStartupEntry;
    page.m_bNotifyHidden = (prefs.m_dwOptions & OPT_NOTIFY_HIDDEN) != 0;
    return page;
}

std::optional<CPageError> CGeneralPage::Save(CAppPrefs& prefs, bool bStartupEntry,
                                             const std::function<int(bool bOn)>& fnRunAtStartup) const
{
    // The autostart entry is touched only when the box differs from whether the entry exists, so
    // an unchanged box causes no file operation.
    if (m_bRunAtStartup != bStartupEntry) {
        // A nonzero errno returns at once, so neither the notification option nor m_bModified
        // changes.
        if (const int nErrno = fnRunAtStartup(m_bRunAtStartup); nErrno != 0)
            return CPageError{IDC_RUN_AT_STARTUP, SystemErrorText(SystemErrorFromErrno(nErrno))};
        prefs.m_bModified = 1;
    }
    if (m_bNotifyHidden != ((prefs.m_dwOptions & OPT_NOTIFY_HIDDEN) != 0)) {
        // XOR toggles the bit, which sets it to the box's value only because the test above found
        // that the two differ.
        prefs.m_dwOptions ^= OPT_NOTIFY_HIDDEN;
        prefs.m_bModified = 1;
    }
    return std::nullopt;
}
