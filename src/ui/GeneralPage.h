// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <optional>

#include "ui/PageError.h"

class CAppPrefs;

// The "General" page of the Options sheet without its toolkit: starting with the
// desktop session and the notification of a hidden start.
class CGeneralPage {
public:
    enum : unsigned {
        IDC_RUN_AT_STARTUP = 3001,
        IDC_NOTIFY_HIDDEN = 3002,
    };

    // bStartupEntry: whether the program's autostart entry exists now.
    static CGeneralPage Load(const CAppPrefs& prefs, bool bStartupEntry);

    // Whether ticking the notification box shows the start notification at once.
    bool ShowsNotificationPreview() const { return m_bNotifyHidden; }

    // Writes or deletes the autostart entry when the box differs from it (through
    // fnRunAtStartup, which gives 0 or an errno value), then the option. When the entry
    // cannot be changed: "Error #%1: %2" and nothing of the page stored.
    std::optional<CPageError> Save(CAppPrefs& prefs, bool bStartupEntry,
                                   const std::function<int(bool bOn)>& fnRunAtStartup) const;

    bool m_bRunAtStartup = false;
    bool m_bNotifyHidden = false;
};
