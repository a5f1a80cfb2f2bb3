// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConnectionGate.h"

#include "engine/SentinelSock.h"
#include "platform/DialupState.h"
#include "engine/MainFrameLink.h"
#include "engine/MonitoringContext.h"
#include "engine/Server.h"

namespace {
// The command routed to the main window to reset all monitors, and the id of the timer whose tick
// is posted after a change of connection type.
constexpr unsigned kResetAll = 2016;
constexpr unsigned kTimer = 1;
}  // namespace

CConnectionGate::CConnectionGate(CMonitoringContext& context) : m_context(context) {}

CConnectionGate::~CConnectionGate() = default;

bool CConnectionGate::IsPilotBusy() const
{
    // False before the first pilot tick has created the checker.
    return m_pPilot && m_pPilot->IsBusy();
}

void CConnectionGate::Refresh()
{
    // Permanent is always up; dial-up follows IsDialupConnected at this tick; a pilot check
    // already running leaves m_nConnState as it is until its answer comes; any other type changes
    // nothing.
    switch (m_context.m_nConnectionType) {
    case CONN_PERMANENT:
        m_context.m_nConnState = 1;
        break;
    case CONN_DIALUP:
        m_context.m_nConnState = IsDialupConnected() ? 1 : 0;
        break;
    case CONN_PILOT: {
        if (!m_pPilot)
            m_pPilot = std::make_unique<CSentinelSock>(m_context);
        if (!m_pPilot->IsBusy()) {
            const CServer& pilot = m_context.PilotServer();
            // A pilot check that cannot even start lets monitoring go on as if up.
            if (!m_pPilot->Start((pilot.m_dwFlags & SRV_PING) != 0, pilot.m_strHost,
                                 static_cast<std::uint32_t>(pilot.GetPortNumber()),
                                 static_cast<std::uint32_t>(pilot.m_nRttTimeout)))
                m_context.m_nConnState = 1;
        }
        break;
    }
    default:
        break;
    }
    if (m_context.m_pMainFrame)
        m_context.m_pMainFrame->ReportConnectionState();
}

void CConnectionGate::CancelPilotCheck()
{
    // Also when no check runs: the cancellation is reported each time, as down.
    if (!m_pPilot)
        m_pPilot = std::make_unique<CSentinelSock>(m_context);
    m_pPilot->Cancel();
}

bool CConnectionGate::OnSettingsChanged(std::int32_t nType, const std::string& strPilotHost,
                                        const std::string& strPilotPort)
{
    bool bCancelled = false;
    // A change of type drops the state to down and m_nConnReported to -1, so the next report logs
    // afresh; the reset and the posted tick bring the new type into effect at once instead of at
    // the next scheduled tick.
    if (nType != m_context.m_nConnectionType) {
        if (m_context.m_nConnectionType == CONN_PILOT) {
            CancelPilotCheck();
            bCancelled = true;
        }
        m_context.m_nConnState = 0;
        m_context.m_nConnReported = -1;
        if (m_context.m_pMainFrame) {
            m_context.m_pMainFrame->ReportConnectionState();  // still the old type's line
            m_context.m_pMainFrame->RouteCommand(kResetAll);
            m_context.m_pMainFrame->PostTimerTick(kTimer);
        }
    }
    m_context.m_nConnectionType = nType;
    CServer& pilot = m_context.PilotServer();
    if (strPilotHost != pilot.m_strHost || strPilotPort != pilot.m_strPort) {
        // bCancelled keeps a type change away from pilot from cancelling, and reporting down, a
        // second time.
        if (!bCancelled)
            CancelPilotCheck();
        pilot.m_strHost = strPilotHost;
        pilot.m_strPort = strPilotPort;
    }
    // Marked modified even when nothing changed; the false return comes after the new values are
    // stored, e.g. the pilot type with an empty host.
    m_context.SetModified();
    return !(nType == CONN_PILOT && m_context.IsPilotIncomplete());
}
