// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessApp.h"

CHeadlessApp::CHeadlessApp(const COptions& options, std::FILE* pOut, std::FILE* pErr)
    : m_host(pOut, pErr, options.bVerbose),
      m_prompts(pErr, options.bRecover),
      m_session(MakeHosts(m_host, m_prompts), MakeConfig(options))
{
}

CAppSession::CHosts CHeadlessApp::MakeHosts(CConsoleHost& host, CConsolePrompts& prompts)
{
    CAppSession::CHosts hosts;
    hosts.pMainWindow = &host;
    hosts.pAlertWindow = &host;
    hosts.pPrompts = &prompts;
    hosts.fnLogEcho = [&host](int nLevel, std::string_view, const std::string& line) {
        host.PrintLogLine(nLevel, line);
    };
    return hosts;
}

CAppSession::CConfig CHeadlessApp::MakeConfig(const COptions& options)
{
    CAppSession::CConfig config;
    config.strCommandLine = options.strCommandLine;
    return config;
}

int CHeadlessApp::Run()
{
    int nExitCode = 0;
    if (m_session.Start(nExitCode) != CAppSession::EStart::kRunning)
        return nExitCode;
    m_session.Loop().Run();
    // Service managers and scripts must see that the monitors of this session were not
    // written (the old file stays as it was).
    return m_session.Prefs().m_bSaveFailed ? 1 : 0;
}
