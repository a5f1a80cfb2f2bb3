// SPDX-License-Identifier: GPL-3.0-or-later
#include <strings.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Version.h"
#include "app/AppPaths.h"
#include "app/AppSession.h"
#include "app/Autostart.h"
#include "app/CommandLine.h"
#include "app/ConsolePrompts.h"
#include "app/HeadlessApp.h"
#include "app/Installation.h"
#include "app/SingleInstance.h"
#include "platform/LineText.h"
#include "platform/XdgPaths.h"
#ifdef KESTRELON_WITH_QT
#include "app/DesktopProgram.h"
#endif

namespace {
// Prints the program's own options, then the commands' usage from CCommandLine, to the stream
// given: stdout for --help, stderr after an unknown option.
void PrintUsage(std::FILE* f)
{
    std::fprintf(f,
                 "Usage: kestrelon [--headless] [--verbose] [--recover] [/UserDataFolder:FOLDER]\n"
                 "                 [/UserDataFilePath:FILE]\n"
                 "       kestrelon COMMAND ... (see below)\n"
                 "\n"
                 "Monitors Internet services: checks each monitor on its interval and alerts\n"
                 "after the number of failures in a row that it names.\n"
                 "\n"
                 "  --headless   run without a window; log lines go to standard output\n"
                 "  --verbose    also print the transient \"Checking\" lines\n"
                 "  --recover    answer OK when the data file cannot be read: the damaged\n"
                 "               file is set aside, and the backup of this version or the\n"
                 "               defaults are used (without it the program exits with code 1)\n"
                 "  /UserDataFolder:FOLDER    keep the data file in FOLDER; <APPLICATION> is\n"
                 "                            the program's folder\n"
                 "  /UserDataFilePath:FILE    use FILE as the data file (it must exist)\n"
                 "  --help       show this text\n"
                 "  --version    show the version\n"
                 "\n");
    CCommandLine::PrintUsage(f);
}

// A case-insensitive prefix test: "/userdatafolder:x" counts, while "/UserDataFolder" without the
// colon does not and stays among the other arguments.
bool IsDataLocationSwitch(const std::string& arg)
{
    for (const char* name : {"/UserDataFolder:", "/UserDataFilePath:"}) {
        if (strncasecmp(arg.c_str(), name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

// The installer's calls: the whole command line, in any case.
int RunInstallerAction(bool bUninstall)
{
    // Both actions work on this user's autostart entry under the XDG config folder and on those of
    // the other accounts found. Uninstall passes this user's registry file first, then the other
    // users', plus the machine-wide one. Both paths exit with code 0.
    CAutostart autostart(XdgConfigHome());
    const auto others = CAutostart::OtherAccountConfigHomes();
    if (!bUninstall) {
        CInstallation::Upgrade(autostart, others);
        return 0;
    }
    auto registryFiles = AppPaths::OtherUsersRegistryFiles(others);
    registryFiles.insert(registryFiles.begin(), AppPaths::UserRegistryFile());
    CInstallation::Uninstall(autostart, others, registryFiles, AppPaths::MachineRegistryFile());
    return 0;
}

// A command that edits the data file: only while no instance runs, which the lock
// ensures for the length of the edit.
int RunCommand(const std::vector<std::string>& args, const std::string& strSwitches)
{
    // The instance keeps the lock until it is destroyed at return, so the edit and its save finish
    // before any other start can become the first instance.
    CSingleInstance instance(AppPaths::InstanceFolder());
    int nError = 0;
    if (!instance.TryLock(nError)) {
        std::fprintf(stderr,
                     "kestrelon %s: Kestrelon is running; stop it first (it would overwrite the change when it "
                     "saves)\n",
                     args[0].c_str());
        return CCommandLine::kUsageError;
    }
    CConsolePrompts prompts(stderr, false);
    CAppSession::CHosts hosts;
    hosts.pPrompts = &prompts;
    CAppSession::CConfig config;
    config.strCommandLine = strSwitches;
    config.bSingleInstance = false;  // held above
    // No installer steps, no updater and no signal handling run for a command.
    config.bInstallerSteps = false;
    config.bUpdater = false;
    config.bSignals = false;
    CAppSession session(hosts, config);
    int nExitCode = 0;
    // kExit returns the exit code LoadSettings chose, kFailed becomes the file-error code, and
    // only kLoaded goes on to run the command on the loaded preferences.
    switch (session.LoadSettings(nExitCode)) {
    case CAppSession::ELoad::kLoaded:
        break;
    case CAppSession::ELoad::kExit:
        return nExitCode;
    case CAppSession::ELoad::kFailed:
        return CCommandLine::kFileError;
    }
    return CCommandLine::Execute(args, session.Prefs(), stdout, stderr);
}
}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // A closed pipe on standard output or a peer that went is an error of the write,
    // which the program handles, never a reason to end it.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string whole;
    for (const std::string& arg : args)
        whole += (whole.empty() ? "" : " ") + arg;
    // The installer calls match only as the whole command line, compared without case: "/UPGRADE"
    // runs the upgrade, "/upgrade --verbose" does not.
    if (strcasecmp(whole.c_str(), "/upgrade") == 0)
        return RunInstallerAction(false);
    if (strcasecmp(whole.c_str(), "/uninstall") == 0)
        return RunInstallerAction(true);

    // The data location switches may stand anywhere; they are found in the line of them.
    std::string switches;
    std::vector<std::string> rest;
    // Example: "/UserDataFolder:/tmp/a CMD x" gives switches "/UserDataFolder:/tmp/a" and rest
    // {"CMD", "x"}, so a command word may follow the switches.
    for (const std::string& arg : args) {
        if (IsDataLocationSwitch(arg))
            switches += (switches.empty() ? "" : " ") + arg;
        else
            rest.push_back(arg);
    }
    if (!rest.empty() && CCommandLine::IsCommand(rest[0]))
        return RunCommand(rest, switches);

    CHeadlessApp::COptions options;
    options.strCommandLine = whole;
    bool bHeadless = false;
    // Options are handled in order: --help or --version ends the run when reached, but an unknown
    // option before it wins, so "--bogus --help" exits with 2.
    for (const std::string& arg : rest) {
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", kestrelon::version::kAppName, kestrelon::version::kVersionText);
            return 0;
        }
        if (arg == "--verbose") {
            options.bVerbose = true;
        } else if (arg == "--recover") {
            options.bRecover = true;
        } else if (arg == "--headless") {
            bHeadless = true;
        } else {
            std::fprintf(stderr, "kestrelon: unknown option '%s'\n\n", EscapeForLine(arg).c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
#ifdef KESTRELON_WITH_QT
    // With a display the program opens its window.
    const char* pszX = std::getenv("DISPLAY");
    const char* pszWayland = std::getenv("WAYLAND_DISPLAY");
    // Either variable non-empty counts as a display; --headless skips the window even with one.
    if (!bHeadless && ((pszX && *pszX) || (pszWayland && *pszWayland))) {
        std::string strError;
        if (DesktopProgram::Entry* pfnRun = DesktopProgram::Load(strError)) {
            // Only the program name is counted, so the window side sees none of the options in
            // argv; they reach it through options.
            int nArgc = 1;
            return pfnRun(nArgc, argv, options);
        }
        // When the window cannot be loaded the run falls through to the headless app with the same
        // options; the error text is escaped for one line.
        std::fprintf(stderr, "kestrelon: the window cannot be opened (%s); running without it\n",
                     EscapeForLine(strError).c_str());
    }
#else
    (void)bHeadless;
#endif
    CHeadlessApp app(options, stdout, stderr);
    return app.Run();
}
