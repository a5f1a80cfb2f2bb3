// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

#include "app/AppSession.h"
#include "support/RecordingServices.h"

// The session as the tests run it: settings files in the test's folder, no instance
// lock, installer steps, updater or signal handlers, the test's loop and clock, and the
// recording host for the windows (and, when given, for the alerts and the probes).
inline CAppSession::CConfig TestSessionConfig(const std::string& strDir, CEventLoop& loop, const CClock& clock,
                                              CProbeDriver* pProbes, CAlertServices* pAlerts)
{
    CAppSession::CConfig config;
    config.strUserRegistryFile = strDir + "/registry.reg";
    config.strMachineRegistryFile = strDir + "/machine.reg";
    config.bDataFolders = false;
    config.bSingleInstance = false;
    config.bInstallerSteps = false;
    config.bUpdater = false;
    config.bSignals = false;
    config.pLoop = &loop;
    config.pClock = &clock;
    config.pProbeDriver = pProbes;
    config.pAlertServices = pAlerts;
    return config;
}

// The recording host as main window and alert window; fnLog gets every log event.
inline CAppSession::CHosts TestSessionHosts(CRecordingServices& host, std::function<void(int, const std::string&)> fnLog)
{
    CAppSession::CHosts hosts;
    hosts.pMainWindow = &host;
    hosts.pAlertWindow = &host;
    hosts.fnLogEcho = [fnLog = std::move(fnLog)](int nLevel, std::string_view text, const std::string&) {
        fnLog(nLevel, std::string(text));
    };
    return hosts;
}
