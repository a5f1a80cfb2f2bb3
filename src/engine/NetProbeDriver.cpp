// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NetProbeDriver.h"

#include "engine/TickleHost.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/SocketErrors.h"
#include "platform/TcpSocket.h"

namespace {
}

CNetProbeDriver::CNetProbeDriver(CEventLoop& loop, CNameResolver& resolver, CPinger& pinger,
                                 unsigned nConnectTimeoutMs)
    : m_loop(loop), m_resolver(resolver), m_pinger(pinger), m_nConnectTimeoutMs(nConnectTimeoutMs)
{
}

CNetProbeDriver::~CNetProbeDriver()
{
    *m_pAlive = false;
    for (auto& [pProbe, state] : m_states) {
        if (state.nLookup)
            m_resolver.Cancel(state.nLookup);
        if (state.nEcho)
            m_pinger.Cancel(state.nEcho);
    }
}

int CNetProbeDriver::Open(CTickleHost& probe)
{
    Abandon(probe);
    CState& state = m_states[&probe];
    state.nGeneration = m_nNextGeneration++;
    if (probe.IsPing())
        return 0;  // an echo needs no socket of its own
    state.pSocket = std::make_unique<CTcpSocket>(m_loop);
    return state.pSocket->Open();
}

int CNetProbeDriver::Resolve(CTickleHost& probe, const std::string& host)
{
    std::uint32_t nAddress;
    if (ParseDottedAddress(host, nAddress)) {
        probe.OnResolved(0, host);  // may finish, and delete, the probe
        return 0;
    }
    auto it = m_states.find(&probe);
    if (it == m_states.end())
        return WSAENOTSOCK;
    int nError = 0;
    CTickleHost* pProbe = &probe;
    const std::uint64_t nGeneration = it->second.nGeneration;
    it->second.nLookup = m_resolver.Resolve(
        host,
        [this, pProbe, nGeneration](int nCode, const std::string& address) {
            Deliver(pProbe, nGeneration, [pProbe, nCode, address](CState& state) {
                state.nLookup = 0;
                // A name with no IPv4 address: nothing to connect to.
                pProbe->OnResolved(nCode == 0 && address.empty() ? WSANO_DATA : nCode, address);
            });
        },
        nError);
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

    const int nError = state.pSocket->Connect(
        nAddress, static_cast<std::uint16_t>(probe.GetPort()), [this, pProbe, nGeneration](int nCode) {
            Deliver(pProbe, nGeneration, [pProbe, nCode](CState& connectState) {
                connectState.pTimer.reset();
                pProbe->OnConnectEvent(nCode);
            });
        });
    if (nError != 0)
        return nError;
    state.pTimer = std::make_unique<CLoopTimer>(m_loop);
    state.pTimer->Start(m_nConnectTimeoutMs, [this, pProbe] {
        auto found = m_states.find(pProbe);
        if (found == m_states.end())
            return;
        found->second.pSocket->Close();
        pProbe->OnConnectEvent(WSAETIMEDOUT);
    });
    return 0;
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
    if (it->second.nLookup)
        m_resolver.Cancel(it->second.nLookup);
    if (it->second.nEcho)
        m_pinger.Cancel(it->second.nEcho);
    m_states.erase(it);
}
