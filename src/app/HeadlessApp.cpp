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
    hosts.fnLogEcho = [&host](int nLevel, const std::string&, const std::string& line) {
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
    return 0;
}
