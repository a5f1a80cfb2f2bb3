// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ui/PageError.h"

class CAppPrefs;
class CServer;

// The "Server" page of the monitor property sheet without its toolkit: the values as
// typed, their rules, and storing them into the monitor.
class CServerPage {
public:
    // Control ids, so a failed rule can put the focus on its control.
    enum : unsigned {
        IDC_DESCRIPTION = 3016,
        IDC_HOST = 3017,
        IDC_FREQUENCY = 3004,
        IDC_ALERT_AFTER = 3006,
        IDC_PORT = 3024,
        IDC_RTT_TIMEOUT = 3027,
    };

    using CError = CPageError;

    // The page as loaded from a monitor.
    static CServerPage FromServer(const CServer& server);

    // The first rule that fails, in the order of the page's controls; none when all pass.
    std::optional<CError> Validate() const;
    // Stores the values (after Validate passed); a change of host, detection or port
    // resets the monitor so that its failure state starts afresh.
    void Save(CServer& server, CAppPrefs& prefs) const;

    // The port combo box's list.
    static const char* const kPortList[];

    std::string m_strHost;
    bool m_bPing = false;
    std::string m_strPort;
    std::string m_strDescription;
    std::string m_strFrequency = "1";    // minutes, as typed
    std::string m_strRttTimeout = "0";   // milliseconds, as typed
    std::string m_strAlertAfter = "1";
};
