// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>

class CServer;

// The toolkit side of the main window: the Qt window, or the console when headless.
//
// Every call comes from the loop thread, often from inside a pass of the event loop (a
// posted task, a timer, a socket event). No call may run a nested loop of the toolkit
// (QDialog::exec, QMessageBox::question): that would stop every check, mail and signal
// until the dialog closes. Calls that need a person's answer therefore return at once;
// the host opens its dialog with open() or after a queued call, and runs the completion
// on the loop thread when the person has answered. A host may also answer before the
// call returns (the console does); callers handle both.
class CMainFrameHost {
public:
    virtual ~CMainFrameHost() = default;
    // The window and notification-area icon (resource numbers 1051 to 1056).
    virtual void SetStateIcon(unsigned nIconId) = 0;
    // Shows the window in its normal state and brings it forward, or hides it.
    virtual void ShowMainWindow(bool bShow) = 0;
    // A Yes/No question with the question icon; onAnswer gets true for Yes. Runs once,
    // unless the window goes first.
    virtual void AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer) = 0;
    // Opens the Options sheet (non-blocking; it applies its pages itself).
    virtual void OpenOptions() = 0;
    // Opens a monitor's property sheet for server; onClosed gets true when it was
    // closed with OK (the pages have then been saved into the monitor). The monitor
    // stays in the list while the sheet is open.
    virtual void EditMonitor(CServer& server, std::function<void(bool bOk)> onClosed) = 0;
    // The simple beep.
    virtual void Beep() = 0;
    // Something that the command states (CMainFrame::IsCommandEnabled) or the status
    // panes (CMainFrame::GetStatusPaneText) show may have changed: one push, coalesced
    // per loop pass, so a window re-reads them and needs no polling.
    virtual void OnStateChanged() {}
};
