// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "settings/AppPrefs.h"

// Adds an enabled monitor of host:port to the settings' list.
inline CServer& AddTestMonitor(CAppPrefs& prefs, const std::string& host, const std::string& port, int nAlertAfter)
{
    CServer* p = prefs.m_listServers.AddTail(std::make_unique<CServer>());
    p->m_strHost = host;
    p->m_strPort = port;
    p->m_nAlertAfter = nAlertAfter;
    p->m_dwFlags |= SRV_ENABLED;
    return *p;
}
