// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>

#include "app/AppSession.h"
#include "app/ConsoleHost.h"
#include "app/ConsolePrompts.h"

// The program without a display: the session with the console as its main window,
// alert window and message boxes, and the loop run until a signal ends the session.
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

    // Starts up, runs until SIGTERM, SIGINT or SIGHUP, shuts down; the exit code.
    int Run();
    // Ends the session as a signal does (from the loop thread): a last save, checks
    // cancelled.
    void Shutdown() { m_session.Shutdown(); }

private:
    static CAppSession::CHosts MakeHosts(CConsoleHost& host, CConsolePrompts& prompts);
    static CAppSession::CConfig MakeConfig(const COptions& options);

    CConsoleHost m_host;
    CConsolePrompts m_prompts;
    CAppSession m_session;
};
