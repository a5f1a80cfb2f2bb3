// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ProbeDriver.h"
#include "engine/TickleHost.h"

// A network that answers when the test says so. It keeps the probes that wait for it;
// a probe that is closed or deleted drops out.
class CFakeProbeDriver final : public CProbeDriver {
public:
    int Open(CTickleHost&) override { return m_nOpenError; }
    int Resolve(CTickleHost& probe, const std::string& host) override
    {
        m_hosts.push_back(host);
        m_waiting.push_back(&probe);
        return 0;
    }
    int Connect(CTickleHost&) override
    {
        ++m_nConnects;
        return 0;
    }
    void Abandon(CTickleHost& probe) override
    {
        m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), &probe), m_waiting.end());
    }

    bool IsWaiting(const CTickleHost* probe) const
    {
        return std::find(m_waiting.begin(), m_waiting.end(), probe) != m_waiting.end();
    }

    // Ends a waiting probe: resolved and connected after nRttMs, or failed with nCode.
    void Finish(CTickleHost* probe, int nCode, std::uint64_t nRttMs = 0)
    {
        if (nCode != 0) {
            probe->OnConnectEvent(nCode);
            return;
        }
        probe->OnResolved(0, "127.0.0.1");
        if (probe->IsPing())
            probe->SetRoundTripTime(nRttMs);
        else if (m_pTickAdvance)
            *m_pTickAdvance += nRttMs;
        probe->OnConnectEvent(0);
    }

    int m_nOpenError = 0;
    int m_nConnects = 0;
    std::uint64_t* m_pTickAdvance = nullptr;  // the manual clock's tick, for connect times
    std::vector<std::string> m_hosts;
    std::vector<CTickleHost*> m_waiting;
};
