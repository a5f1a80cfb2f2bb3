// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NetProbeDriver.h"

#include "engine/TickleHost.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/SocketErrors.h"
#include "platform/TcpSocket.h"

CNetProbeDriver::CNetProbeDriver(CEventLoop& loop, CNameResolver& resolver, CPinger& pinger,
                                 unsigned nConnectTimeoutMs)
    : m_loop(loop), m_resolver(resolver), m_pinger(pinger), m_nConnectTimeoutMs(nConnectTimeoutMs)
{
}

CNetProbeDriver::~CNetProbeDriver()
{
    *m_pAlive = false;
    for (auto& [pProbe, state] : m_states) {
        state.pConnector.reset();
        if (state.nEcho)
            m_pinger.Cancel(state.nEcho);
    }
}

int CNetProbeDriver::Open(CTickleHost& probe)
{
    Abandon(probe);
    CState& state = m_states[&probe];
    state.nGeneration = m_nNextGeneration++;
    state.pConnector = std::make_unique<CTcpConnector>(m_loop, m_resolver);
    if (probe.IsPing())
        return 0;  // an echo needs no socket of its own
    state.pSocket = std::make_unique<CTcpSocket>(m_loop);
    return state.pSocket->Open();
}

int CNetProbeDriver::Resolve(CTickleHost& probe, const std::string& host)
{
    auto it = m_states.find(&probe);
    if (it == m_states.end())
        return WSAENOTSOCK;
    CTickleHost* pProbe = &probe;
    const std::uint64_t nGeneration = it->second.nGeneration;
    std::string address;
    const int nError = it->second.pConnector->Resolve(
        host, address, [this, pProbe, nGeneration](int nCode, const std::string& resolved) {
            Deliver(pProbe, nGeneration, [pProbe, nCode, resolved](CState&) { pProbe->OnResolved(nCode, resolved); });
        });
    if (nError == 0 && !address.empty())
        probe.OnResolved(0, address);  // may finish, and delete, the probe
    return nError;
}

int CNetProbeDriver::Connect(CTickleHost& probe)
{
    auto it = m_states.find(&probe);
    if (it == m_states.end())
        return WSAENOTSOCK;
    CState& state = it->second;
    std::uint32_t nAddress;
    if (!ParseDottedAddress(probe.GetAddress(), nAddress))
        return WSAEINVAL;
    CTickleHost* pProbe = &probe;
    const std::uint64_t nGeneration = state.nGeneration;

    if (probe.IsPing()) {
        int nError = 0;
        state.nEcho = m_pinger.Echo(
            nAddress,
            [this, pProbe, nGeneration](int nCode, std::uint32_t nRttMs) {
                Deliver(pProbe, nGeneration, [pProbe, nCode, nRttMs](CState& echoState) {
                    echoState.nEcho = 0;
                    if (nCode == 0)
                        pProbe->SetRoundTripTime(nRttMs);
                    pProbe->OnConnectEvent(nCode == CPinger::kTimedOut ? ERROR_TIMEOUT : nCode);
                });
            },
            nError);
        return nError;
    }

    return state.pConnector->Connect(*state.pSocket, probe.GetAddress(), static_cast<std::uint16_t>(probe.GetPort()),
                                     m_nConnectTimeoutMs, [this, pProbe, nGeneration](int nCode) {
                                         Deliver(pProbe, nGeneration,
                                                 [pProbe, nCode](CState&) { pProbe->OnConnectEvent(nCode); });
                                     });
}

void CNetProbeDriver::Deliver(CTickleHost* pProbe, std::uint64_t nGeneration, std::function<void(CState&)> step)
{
    m_loop.Post([this, alive = m_pAlive, pProbe, nGeneration, step = std::move(step)] {
        if (!*alive)
            return;
        auto found = m_states.find(pProbe);
        if (found == m_states.end() || found->second.nGeneration != nGeneration)
            return;
        step(found->second);  // may end the probe, and with it this entry
    });
}

void CNetProbeDriver::Abandon(CTickleHost& probe)
{
    auto it = m_states.find(&probe);
    if (it == m_states.end())
        return;
    if (it->second.nEcho)
        m_pinger.Cancel(it->second.nEcho);
    m_states.erase(it);
}
