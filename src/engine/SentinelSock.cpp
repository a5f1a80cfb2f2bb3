// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SentinelSock.h"

#include "engine/MainFrameLink.h"
#include "engine/MonitoringContext.h"

// Passes false for auto-delete, so the pilot check is closed rather than deleted when it ends.
CSentinelSock::CSentinelSock(CMonitoringContext& context)
    : CTickleHost(context.m_pProbeDriver, *context.m_pClock, false, nullptr), m_context(context)
{
}

void CSentinelSock::OnResult(int nCode)
{
    // Only code 0 sets the state to 1; any error, a cancellation included, sets 0.
    m_context.m_nConnState = nCode == 0 ? 1 : 0;
    if (m_context.m_pListView && m_context.m_pMainFrame)
        m_context.m_pMainFrame->ReportConnectionState();
}
