// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>
#include <string>

#include "alerts/SmtpContext.h"
#include "engine/ServerStatus.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "platform/RegStore.h"
#include "qt/MainWindow.h"
#include "qt/QtPrompts.h"
#include "qt/TrayIcon.h"
#include "qt/sheets/DialogPrompts.h"
#include "qt/sheets/SheetContext.h"
#include "settings/AppPrefs.h"
#include "support/FakeProbeDriver.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/TestMonitor.h"
#include "ui/MainFrame.h"

// The main window on the monitoring core as the program assembles it, with a manual
// clock, a network that answers on request, recorded alert actions and queued answers
// to its message boxes. The property sheets open for real, with their own dialogs.
class CWindowFixture {
public:
    CWindowFixture() : m_root(m_dir.Path() + "/registry.reg", "HKEY_CURRENT_USER"), m_prefs(m_root, m_clock)
    {
        m_driver.m_pTickAdvance = &m_clock.m_nTick;
        m_prefs.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
        m_prefs.m_pProbeDriver = &m_driver;
        m_prefs.m_pAlertServices = &m_services;
        m_prefs.m_pPrompts = &m_prompts;
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
        m_prefs.m_dwOptions &= ~OPT_NOTIFY_HIDDEN;
    }
    ~CWindowFixture()
    {
        if (m_pWindow)
            m_pWindow->Shutdown();
        if (m_pFrame)
            m_pFrame->Destroy();
        m_pFrame.reset();
        m_pWindow.reset();
    }

    CServer& AddMonitor(const std::string& host, const std::string& port = "80", int nAlertAfter = 1)
    {
        return AddTestMonitor(m_prefs, host, port, nAlertAfter);
    }
    // The window as the program makes it: bound to its model, created, shown.
    void Create()
    {
        m_pWindow = std::make_unique<CMainWindow>(m_prefs, m_prompts);
        m_pFrame = std::make_unique<CMainFrame>(m_prefs, m_loop, *m_pWindow);
        m_pWindow->Bind(*m_pFrame);
        m_pSheets = std::make_unique<CSheetContext>(CSheetContext{
            m_prefs, *m_pFrame, m_loop, m_smtp, m_sheetPrompts, [this] { m_pWindow->Tray().ShowStartNotification(); },
            [this] { m_pWindow->SaveSettings(); }, [this] { ++m_nExits; }});
        m_pWindow->SetSheetContext(*m_pSheets);
        m_pFrame->Create();
        m_pWindow->ShowAtStart();
        m_prompts.SetRunning(true);
        // Shortcuts reach the active window only.
        if (m_pWindow->isVisible())
            (void)QTest::qWaitForWindowActive(m_pWindow.get());
    }
    // Starts a manual check and ends it with nCode (0 is success).
    void CheckWith(CServer& s, int nCode)
    {
        s.Check(m_prefs, true);
        if (s.m_pStatus)
            m_driver.Finish(s.m_pStatus, nCode);
        m_pWindow->RefreshNow();
    }

    template <typename T>
    T* Find(const QString& name) const
    {
        return m_pWindow->findChild<T*>(name);
    }
    QAction* Action(const QString& name) const { return Find<QAction>(name); }
    QString Pane(unsigned nId) const { return Find<QLabel>(QStringLiteral("pane%1").arg(nId))->text(); }

    CTempDir m_dir;
    CEventLoop m_loop;
    CManualClock m_clock;
    CRegStore m_root;
    CFakeProbeDriver m_driver;
    CRecordingServices m_services;
    CQtPrompts m_prompts;
    CAppPrefs m_prefs;
    CNameResolver m_resolver{m_loop};
    CSmtpContext m_smtp{m_loop, m_resolver};
    CDialogPrompts m_sheetPrompts;
    std::unique_ptr<CSheetContext> m_pSheets;
    int m_nExits = 0;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CMainFrame> m_pFrame;
};
