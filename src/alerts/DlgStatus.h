// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Shows the alert message: a window in the GUI, standard error headless.
class CAlertWindowHost {
public:
    virtual ~CAlertWindowHost() = default;
    // Opens the window with text, or replaces its text, and brings it forward.
    virtual void ShowAlertWindow(const std::string& text) = 0;
    virtual void CloseAlertWindow() = 0;
};

// The alert message: at most one window; a later alert replaces its text and brings
// it forward; closed by the user or when every monitor is OK again.
class CDlgStatus {
public:
    void Show(const std::string& text);
    void Close();
    // The user closed the window.
    void OnClosed() { m_bOpen = false; }

    bool IsOpen() const { return m_bOpen; }
    const std::string& GetText() const { return m_strText; }

    CAlertWindowHost* m_pHost = nullptr;

private:
    bool m_bOpen = false;
    std::string m_strText;
};
