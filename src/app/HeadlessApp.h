// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "alerts/DesktopAlertServices.h"
#include "app/ConsoleHost.h"
#include "app/ConsolePrompts.h"
#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "engine/NetProbeDriver.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "ui/MainFrame.h"

// The program without a display: one instance per user, the start-up of the settings
// and the data file, the main window's logic with a console host, and the loop, until
// a signal ends the session.
class CHeadlessApp {
public:
    struct COptions {
        bool bVerbose = false;
        // Answer OK to the data file's recovery question.
        bool bRecover = false;
        // The program's arguments as one line, where the data location switches are found.
        std::string strCommandLine;
    };

    CHeadlessApp(const COptions& options, std::FILE* pOut, std::FILE* pErr);
    ~CHeadlessApp();

    // Starts up, runs until SIGTERM, SIGINT or SIGHUP, shuts down; the exit code.
    int Run();
    // Ends the session as a signal does (from the loop thread): a last save, checks
    // cancelled.
    void Shutdown();

private:
    // The installer's choices, the program path and the version bookkeeping, the data
    // location, the defaults and the data file; false (with the exit code) when the
    // program must end.
    bool StartUpSettings(int& nExitCode);

    std::FILE* m_pErr;
    CEventLoop m_loop;
    CSingleInstance m_instance;
    CSystemClock m_clock;
    CNameResolver m_resolver{m_loop};
    CPinger m_pinger{m_loop};
    CNetProbeDriver m_probes{m_loop, m_resolver, m_pinger};
    CUpdater m_updater;
    CRegStore m_userRoot;
    CRegStore m_machineRoot;
    CConsoleHost m_host;
    CConsolePrompts m_prompts;
    std::string m_strCommandLine;
    CAppPrefs m_prefs;
    CDesktopAlertServices m_alerts{m_prefs, m_loop, m_resolver};
    std::unique_ptr<CMainFrame> m_pFrame;
};
