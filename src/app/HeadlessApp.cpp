// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessApp.h"

#include <csignal>

#include "Version.h"
#include "persistence/AppException.h"
#include "persistence/ExitProgram.h"
#include "platform/XdgPaths.h"

namespace {
std::string UserRegistryPath()
{
    return XdgConfigHome() + "/" + kestrelon::version::kCompanyName + "/" + kestrelon::version::kAppName +
           "/registry.reg";
}
}  // namespace

CHeadlessApp::CHeadlessApp(const COptions& options, std::FILE* pOut, std::FILE* pErr)
    : m_userRoot(UserRegistryPath(), "HKEY_CURRENT_USER"),
      m_host(pOut, pErr, options.bVerbose),
      m_prompts(pErr, options.bRecover),
      m_strCommandLine(options.strCommandLine),
      m_prefs(m_userRoot, m_clock)
{
    m_prefs.m_location.SetKnownFolders(CKnownFolders::FromEnvironment());
    m_prefs.m_pPrompts = &m_prompts;
    m_prefs.m_eventLog.m_fnEcho = [this](int nLevel, const std::string&, const std::string& line) {
        m_host.PrintLogLine(nLevel, line);
    };
    m_prefs.m_dlgStatus.m_pHost = &m_host;
    m_prefs.m_pProbeDriver = &m_probes;
}

CHeadlessApp::~CHeadlessApp()
{
    Shutdown();
}

int CHeadlessApp::Run()
{
    // Before anything is shown, so a signal at any later moment ends the session cleanly.
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        m_loop.OnSignal(nSignal, [this] { Shutdown(); });

    try {
        m_prefs.StartUp(m_strCommandLine);
        m_prefs.SetDefaults();
        m_prefs.Load();
    } catch (const CExitProgram& exit) {
        return exit.m_nExitCode;
    } catch (const CAppException& e) {
        m_prompts.ShowMessage(e.GetErrorMessage(), CDataFilePrompts::EIcon::exclamation);
        return 1;
    }

    m_pFrame = std::make_unique<CMainFrame>(m_prefs, m_loop, m_host);
    m_pFrame->Create();
    m_loop.Run();
    return 0;
}

void CHeadlessApp::Shutdown()
{
    if (m_pFrame) {
        m_pFrame->Destroy();
        m_pFrame.reset();
    }
    m_loop.Quit();
}
