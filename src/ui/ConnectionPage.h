// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ui/PageError.h"

class CAppPrefs;
class CConnectionGate;

// The "Connection" page of the Options sheet without its toolkit: the connection type
// and the pilot server's host and port.
class CConnectionPage {
public:
    enum : unsigned {
        IDC_HOST = 3017,
        IDC_PORT = 3024,
        IDC_PERMANENT = 3173,
        IDC_DIALUP = 3174,
        IDC_PILOT = 3175,
    };

    static CConnectionPage Load(const CAppPrefs& prefs);

    // Host and port can be typed only for the pilot server.
    bool IsPilotEnabled() const;

    // Stores the settings through the connection gate (a changed type resets the
    // monitors and checks at once). A pilot server that cannot be probed gives message
    // 1182; the values are stored all the same and take effect.
    std::optional<CPageError> Save(CAppPrefs& prefs, CConnectionGate& gate) const;

    std::int32_t m_nType = 0;
    std::string m_strHost;
    std::string m_strPort;
};
