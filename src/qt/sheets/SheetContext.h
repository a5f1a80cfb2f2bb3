// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

class CAppPrefs;
class CEventLoop;
class CMainFrame;
class CSheetPrompts;
class CSmtpContext;

// What the property sheets work on: the settings, the main window's models (monitor
// list, log window, connection gate), the loop, the mail dialogues for the e-mail
// test, the message boxes and file dialogs, and three things only the desktop window
// can do.
struct CSheetContext {
    CAppPrefs& m_prefs;
    CMainFrame& m_frame;
    CEventLoop& m_loop;
    CSmtpContext& m_smtp;
    CSheetPrompts& m_prompts;
    // The notification of a hidden start, shown as a preview (the tray icon's).
    std::function<void()> m_fnShowStartNotification;
    // Saves the window state and the settings, as before a back-up; empty: the
    // settings' own save.
    std::function<void()> m_fnSaveSettings;
    // Ends the program (after a restore).
    std::function<void()> m_fnExitProgram;
};
