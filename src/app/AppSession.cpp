// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppSession.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "alerts/DesktopAlertServices.h"
#include "app/AppPaths.h"
#include "app/Autostart.h"
#include "app/Installation.h"
#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "engine/NetProbeDriver.h"
#include "persistence/AppException.h"
#include "persistence/DataFilePrompts.h"
#include "persistence/ExitProgram.h"
#include "platform/Clock.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/XdgPaths.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

namespace {
// Calls fnDefault only when path is empty, so the default location is never computed for a file
// that was given.
std::string OrDefault(const std::string& path, std::string (*fnDefault)())
{
    return path.empty() ? fnDefault() : path;
}
}  // namespace

// Initializers run in member declaration order, which matches this list: m_pLoop needs m_pOwnLoop,
// the resolver needs the loop, and m_prefs needs the clock from config or m_pOwnClock, so
// reordering the members would read them before they exist.
CAppSession::CAppSession(const CHosts& hosts, const CConfig& config)
    : m_hosts(hosts),
      m_config(config),
      m_pOwnLoop(config.pLoop ? nullptr : std::make_unique<CEventLoop>()),
      m_pLoop(config.pLoop ? config.pLoop : m_pOwnLoop.get()),
      m_pOwnClock(config.pClock ? nullptr : std::make_unique<CSystemClock>()),
      m_pResolver(std::make_unique<CNameResolver>(*m_pLoop)),
      m_userRoot(OrDefault(config.strUserRegistryFile, AppPaths::UserRegistryFile), "HKEY_CURRENT_USER"),
      m_machineRoot(OrDefault(config.strMachineRegistryFile, AppPaths::MachineRegistryFile), "HKEY_LOCAL_MACHINE"),
      m_prefs(m_userRoot, config.pClock ? *config.pClock : *m_pOwnClock)
{
    if (config.bDataFolders)
        m_prefs.m_location.SetKnownFolders(CKnownFolders::FromEnvironment());
    m_prefs.m_pPrompts = hosts.pPrompts;
    m_prefs.m_dlgStatus.m_pHost = hosts.pAlertWindow;
    if (hosts.fnLogEcho)
        m_prefs.m_eventLog.m_fnEcho = hosts.fnLogEcho;
    // A test's probe driver is used as it is; otherwise the session builds and owns the pinger and
    // probe driver on its own loop and resolver.
    if (config.pProbeDriver) {
        m_prefs.m_pProbeDriver = config.pProbeDriver;
    } else {
        m_pPinger = std::make_unique<CPinger>(*m_pLoop);
        m_pProbes = std::make_unique<CNetProbeDriver>(*m_pLoop, *m_pResolver, *m_pPinger);
        m_prefs.m_pProbeDriver = m_pProbes.get();
    }
    if (config.pAlertServices) {
        m_prefs.m_pAlertServices = config.pAlertServices;
    } else {
        // The SMTP context gets the address of m_prefs.m_pSocketSink rather than its value, so a
        // sink set or cleared later is read at each notification; outcome lines go to the event
        // log at level 0.
        m_pDesktopAlerts = std::make_unique<CDesktopAlertServices>(m_prefs.m_email, *m_pLoop, *m_pResolver);
        CSmtpContext& smtp = m_pDesktopAlerts->GetSmtpContext();
        smtp.m_ppSink = &m_prefs.m_pSocketSink;
        smtp.m_fnLog = [this](const std::string& line) { m_prefs.LogEvent(0, line); };
        m_prefs.m_pAlertServices = m_pDesktopAlerts.get();
    }
}

CAppSession::~CAppSession()
{
    // Shutdown runs first and does nothing if it already ran; then the pointers into the owned
    // services are cleared, because m_pDesktopAlerts is declared after m_prefs and is therefore
    // destroyed before it.
    Shutdown();
    // The monitors go before the probes and services their checks use.
    m_prefs.m_listServers.CleanUp();
    m_prefs.m_pAlertServices = nullptr;
    m_prefs.m_pProbeDriver = nullptr;
}

CAppSession::EStart CAppSession::Start(int& nExitCode)
{
    nExitCode = 0;
    // Before anything is shown, so a signal at any later moment ends the session cleanly.
    if (m_config.bSignals) {
        // Each signal calls Shutdown, which quits the loop; a second signal finds m_bEnded set and
        // does nothing.
        for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
            m_pLoop->OnSignal(nSignal, [this] { Shutdown(); });
    }
    if (!AcquireInstance(nExitCode) || !StartUpSettings(nExitCode))
        return EStart::kEnd;
    OpenMainFrame();
    if (m_pInstance) {
        // Only ID_SHOW_WINDOW from a later instance is acted on, and only while the main window
        // exists, so a command arriving after Shutdown is dropped.
        m_pInstance->Listen(*m_pLoop, [this](unsigned nCommand) {
            if (m_pFrame && nCommand == ID_SHOW_WINDOW)
                m_pFrame->OnCommand(nCommand);
        });
    }
    if (m_config.bUpdater) {
        m_pUpdater = std::make_unique<CUpdater>(*m_pLoop, AppPaths::ProgramFolder());
        m_pUpdater->StartTimer();
    }
    return EStart::kRunning;
}

bool CAppSession::AcquireInstance(int& nExitCode)
{
    // With the lock turned off, every launch runs as if it were the first.
    if (!m_config.bSingleInstance)
        return true;
    m_pInstance = std::make_unique<CSingleInstance>(AppPaths::InstanceFolder());
    int nError = 0;
    switch (m_pInstance->Acquire(ID_SHOW_WINDOW, nError)) {
    case CSingleInstance::EResult::kFirst:
        return true;
    case CSingleInstance::EResult::kHandedOver:
    case CSingleInstance::EResult::kRunningUnreachable:
        nExitCode = 0;  // the running instance shows itself; a second one never runs
        return false;
    // A lock that cannot be checked does not stop the program: the errno text goes to stderr and
    // start-up continues.
    case CSingleInstance::EResult::kError:
        std::fprintf(stderr, "kestrelon: cannot check for a running instance (%s); going on\n",
                     std::strerror(nError));
        return true;
    }
    // Reached only for a value outside the enumeration, which is treated as the first instance.
    return true;
}

bool CAppSession::StartUpSettings(int& nExitCode)
{
    if (m_config.bInstallerSteps) {
        CRegistry user(m_userRoot);
        const CRegistry machine(m_machineRoot);
        CAutostart autostart(XdgConfigHome());
        CInstallation(user, machine, autostart, AppPaths::ProgramFile()).ApplyAtStartUp();
    }
    switch (LoadSettings(nExitCode)) {
    case ELoad::kLoaded:
        return true;
    case ELoad::kExit:
        return false;
    case ELoad::kFailed:
        // A shown error ends the program with exit code 1, while kExit keeps the code LoadSettings
        // set.
        nExitCode = 1;
        return false;
    }
    return false;
}

CAppSession::ELoad CAppSession::LoadSettings(int& nExitCode)
{
    try {
        // StartUp reads the command line first, then the defaults are set, then Load reads the
        // data file.
        m_prefs.StartUp(m_config.strCommandLine);
        m_prefs.SetDefaults();
        m_prefs.Load();
    } catch (const CExitProgram& exit) {
        nExitCode = exit.m_nExitCode;
        return ELoad::kExit;
    } catch (const CAppException& e) {
        // Without a prompts host the error goes unshown, and only kFailed tells of it.
        if (m_hosts.pPrompts)
            m_hosts.pPrompts->ShowMessage(e.GetErrorMessage(), CDataFilePrompts::EIcon::exclamation);
        return ELoad::kFailed;
    }
    return ELoad::kLoaded;
}

void CAppSession::OpenMainFrame()
{
    m_pFrame = std::make_unique<CMainFrame>(m_prefs, *m_pLoop, *m_hosts.pMainWindow);
    m_pFrame->Create();
}

void CAppSession::Shutdown()
{
    // m_bEnded makes this run once, whether it is reached from a signal, a direct call or the
    // destructor.
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pFrame) {
        m_pFrame->Destroy();
        // The reset makes MainFrame() return null, and the instance listener then stops forwarding
        // commands.
        m_pFrame.reset();
    }
    // Mail that ends after the window has gone is no longer logged.
    if (m_pDesktopAlerts)
        m_pDesktopAlerts->GetSmtpContext().m_fnLog = nullptr;
    m_pUpdater.reset();
    // Quit only asks the loop to stop; fnEnded then lets a face with its own loop end that one
    // too.
    m_pLoop->Quit();
    if (m_hosts.fnEnded)
        m_hosts.fnEnded();
}
