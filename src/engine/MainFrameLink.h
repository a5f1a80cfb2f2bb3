// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the monitoring core asks of the main window.
class CMainFrameLink {
public:
    virtual ~CMainFrameLink() = default;
    // Routes a command as if the user had chosen it (26002 show/hide, 2016 reset all, ...).
    virtual void RouteCommand(unsigned nId) = 0;
    // Recomputes the window and notification-area state icons.
    virtual void UpdateStateIcon() = 0;
    // Logs a change of the connection state (pilot server, dial-up).
    virtual void ReportConnectionState() = 0;
    // Queues a tick of the timer with that id, to run at once.
    virtual void PostTimerTick(unsigned nTimerId) = 0;
};
