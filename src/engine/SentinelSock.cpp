// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SentinelSock.h"

#include "settings/AppPrefs.h"

CSentinelSock::CSentinelSock(CAppPrefs& prefs)
    : CTickleHost(prefs.m_pProbeDriver, *prefs.m_pClock, false, nullptr), m_prefs(prefs)
{
}

void CSentinelSock::OnResult(int nCode)
{
    m_prefs.m_nConnState = nCode == 0 ? 1 : 0;
    if (m_prefs.m_pListView && m_prefs.m_pMainFrame)
        m_prefs.m_pMainFrame->ReportConnectionState();
}
