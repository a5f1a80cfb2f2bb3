// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeadlessApp.h"

#include <csignal>
#include <cstring>

#include "app/AppPaths.h"
#include "app/Autostart.h"
#include "app/Installation.h"
#include "persistence/AppException.h"
#include "persistence/ExitProgram.h"
#include "platform/XdgPaths.h"
#include "ui/Commands.h"

CHeadlessApp::CHeadlessApp(const COptions& options, std::FILE* pOut, std::FILE* pErr)
    : m_pErr(pErr),
      m_instance(AppPaths::InstanceFolder()),
      m_updater(m_loop, AppPaths::ProgramFolder()),
      m_userRoot(AppPaths::UserRegistryFile(), "HKEY_CURRENT_USER"),
      m_machineRoot(AppPaths::MachineRegistryFile(), "HKEY_LOCAL_MACHINE"),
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
    m_prefs.m_pAlertServices = &m_alerts;
}

CHeadlessApp::~CHeadlessApp()
{
    Shutdown();
}

bool CHeadlessApp::StartUpSettings(int& nExitCode)
{
    CRegistry user(m_userRoot);
    const CRegistry machine(m_machineRoot);
    CAutostart autostart(XdgConfigHome());
    CInstallation(user, machine, autostart, AppPaths::ProgramFile()).ApplyAtStartUp();
    try {
        m_prefs.StartUp(m_strCommandLine);
        m_prefs.SetDefaults();
        m_prefs.Load();
    } catch (const CExitProgram& exit) {
        nExitCode = exit.m_nExitCode;
        return false;
    } catch (const CAppException& e) {
        m_prompts.ShowMessage(e.GetErrorMessage(), CDataFilePrompts::EIcon::exclamation);
        nExitCode = 1;
        return false;
    }
    return true;
}

int CHeadlessApp::Run()
{
    // Before anything is shown, so a signal at any later moment ends the session cleanly.
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        m_loop.OnSignal(nSignal, [this] { Shutdown(); });

    int nError = 0;
    switch (m_instance.Acquire(ID_SHOW_WINDOW, nError)) {
    case CSingleInstance::EResult::kFirst:
        break;
    case CSingleInstance::EResult::kHandedOver:
    case CSingleInstance::EResult::kRunningUnreachable:
        return 0;  // the running instance shows itself; a second one never runs
    case CSingleInstance::EResult::kError:
        std::fprintf(m_pErr, "kestrelon: cannot check for a running instance (%s); going on\n",
                     std::strerror(nError));
        break;
    }

    int nExitCode = 0;
    if (!StartUpSettings(nExitCode))
        return nExitCode;

    m_pFrame = std::make_unique<CMainFrame>(m_prefs, m_loop, m_host);
    m_pFrame->Create();
    m_instance.Listen(m_loop, [this](unsigned nCommand) {
        if (m_pFrame && nCommand == ID_SHOW_WINDOW)
            m_pFrame->OnCommand(nCommand);
    });
    m_updater.StartTimer();
    m_loop.Run();
    // Service managers and scripts must see that the monitors of this session were not
    // written (the old file stays as it was).
    return m_prefs.m_bSaveFailed ? 1 : 0;
}

void CHeadlessApp::Shutdown()
{
    if (m_pFrame) {
        m_pFrame->Destroy();
        m_pFrame.reset();
    }
    m_loop.Quit();
}
