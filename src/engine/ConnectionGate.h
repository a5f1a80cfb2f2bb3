// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CMonitoringContext;
class CSentinelSock;

// Whether the Internet connection counts as up, by the configured connection type:
// always (permanent), while a dial-up connection is connected, or while the pilot
// server answers.
class CConnectionGate {
public:
    explicit CConnectionGate(CMonitoringContext& context);
    ~CConnectionGate();

    // The first step of every scheduler tick: refreshes the connection state (the pilot
    // server's answer arrives later) and reports a change.
    void Refresh();
    // Cancels a running pilot check; the state goes down and the change is reported.
    void CancelPilotCheck();
    // The Connection page was applied. False when the pilot server is then needed but
    // incomplete (the page shows the message and stays open).
    bool OnSettingsChanged(std::int32_t nType, const std::string& strPilotHost, const std::string& strPilotPort);

    bool IsPilotBusy() const;

private:
    CMonitoringContext& m_context;
    std::unique_ptr<CSentinelSock> m_pPilot;  // set up at the first pilot tick
};
