// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

class CServer;

// The toolkit side of the main window: the Qt window, or the console when headless.
class CMainFrameHost {
public:
    virtual ~CMainFrameHost() = default;
    // The window and notification-area icon (resource numbers 1051 to 1056).
    virtual void SetStateIcon(unsigned nIconId) = 0;
    // Shows the window in its normal state and brings it forward, or hides it.
    virtual void ShowMainWindow(bool bShow) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Opens the Options sheet.
    virtual void OpenOptions() = 0;
    // Opens a monitor's property sheet; true when it was closed with OK.
    virtual bool EditMonitor(CServer& server) = 0;
    // The simple beep.
    virtual void Beep() = 0;
};
