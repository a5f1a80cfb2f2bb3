// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EventLoop.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"

class CAlertWindowHost;
class CDataFilePrompts;
class CDesktopAlertServices;
class CMainFrame;
class CMainFrameHost;
class CNameResolver;
class CNetProbeDriver;
class CPinger;
class CSingleInstance;
class CSystemClock;
class CUpdater;

// Everything a running Kestrelon is, without a toolkit: the settings roots, the
// preferences, the event loop, the probes, the alert services, the instance lock, the
// updater timer, the start-up in its order and the shut-down. A face (the headless
// program, the Qt program, a test) passes in its parts and drives the loop: the headless
// program runs it, the Qt program embeds it in Qt's loop.
//
// Everything here runs on the loop thread. The session outlives nothing it is given.
class CAppSession {
public:
    // The face's parts; each must outlive the session.
    struct CHosts {
        CMainFrameHost* pMainWindow = nullptr;    // required
        CAlertWindowHost* pAlertWindow = nullptr; // null: alert messages are not shown
        // The data file's message boxes; null: errors are silent and the recovery
        // question is answered Cancel. Asked only during Start, before the loop runs.
        CDataFilePrompts* pPrompts = nullptr;
        // Every finished log line (level, text, line with its time stamp).
        std::function<void(int nLevel, std::string_view text, const std::string& line)> fnLogEcho;
        // Runs once, when the session shuts down (a signal, Shutdown, or its
        // destruction): a face that runs its own loop (Qt's) ends it here.
        std::function<void()> fnEnded;
    };

    // Where the session keeps its state and what it runs on. The defaults are the
    // program's own; tests point the files into a folder of theirs and pass their fakes.
    struct CConfig {
        // The program's arguments as one line, where the data location switches are found.
        std::string strCommandLine;
        std::string strUserRegistryFile;     // empty: the user's registry file
        std::string strMachineRegistryFile;  // empty: the machine's registry file
        // The data file's folders from the environment (XDG); off, the data file has
        // no place and is neither read nor written.
        bool bDataFolders = true;
        // Start-up steps a test leaves out: the instance lock, the installer's choices
        // (autostart entry, program path), the updater timer, the signal handlers.
        bool bSingleInstance = true;
        bool bInstallerSteps = true;
        bool bUpdater = true;
        bool bSignals = true;
        // Parts a test replaces; null: the real ones.
        CEventLoop* pLoop = nullptr;
        const CClock* pClock = nullptr;
        CProbeDriver* pProbeDriver = nullptr;
        CAlertServices* pAlertServices = nullptr;
    };

    enum class EStart { kRunning, kEnd };

    CAppSession(const CHosts& hosts, const CConfig& config);
    ~CAppSession();
    CAppSession(const CAppSession&) = delete;
    CAppSession& operator=(const CAppSession&) = delete;

    // The start-up, in this order: the signal handlers; the instance lock (a second
    // instance hands "show your window" to the first and ends); the installer's choices
    // and the version bookkeeping; the data location, the defaults and the data file;
    // the main window; the listener for later instances; the updater timer. kEnd with
    // nExitCode when the program must end; the loop is not run here.
    EStart Start(int& nExitCode);
    enum class ELoad { kLoaded, kExit, kFailed };
    // The settings alone (a command that edits the data file): the data location, the
    // defaults and the data file. kExit with the exit code when the recovery question
    // ended the program; kFailed when an error was shown.
    ELoad LoadSettings(int& nExitCode);
    // Creates the main window over the settings as they are ("Opened Kestrelon", the
    // saved monitoring state). Start does this; tests call it after arranging monitors.
    void OpenMainFrame();
    // Ends the session (from the loop thread; again is harmless): the main window goes
    // with its last save, checks are cancelled, the loop is told to quit, fnEnded runs.
    void Shutdown();

    CEventLoop& Loop() { return *m_pLoop; }
    CAppPrefs& Prefs() { return m_prefs; }
    CRegStore& UserRoot() { return m_userRoot; }
    CRegStore& MachineRoot() { return m_machineRoot; }
    // Null before OpenMainFrame and after Shutdown.
    CMainFrame* MainFrame() { return m_pFrame.get(); }
    // The desktop alert services, null when a test passed its own.
    CDesktopAlertServices* DesktopAlerts() { return m_pDesktopAlerts.get(); }
    CNameResolver& Resolver() { return *m_pResolver; }

private:
    bool AcquireInstance(int& nExitCode);
    // The installer's choices and the version bookkeeping, then LoadSettings.
    bool StartUpSettings(int& nExitCode);

    CHosts m_hosts;
    CConfig m_config;
    std::unique_ptr<CEventLoop> m_pOwnLoop;
    CEventLoop* m_pLoop;
    std::unique_ptr<CSystemClock> m_pOwnClock;
    std::unique_ptr<CNameResolver> m_pResolver;
    std::unique_ptr<CPinger> m_pPinger;
    std::unique_ptr<CNetProbeDriver> m_pProbes;
    CRegStore m_userRoot;
    CRegStore m_machineRoot;
    CAppPrefs m_prefs;
    std::unique_ptr<CDesktopAlertServices> m_pDesktopAlerts;
    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CUpdater> m_pUpdater;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bEnded = false;
};
