// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NetProbeDriver.h"

#include "engine/TickleHost.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/Prefetch.h"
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
    for (const auto& pState : m_states) {
        pState->connector.Cancel();
        if (pState->nEcho)
            m_pinger.Cancel(pState->nEcho);
        if (pState->pProbe)
            pState->pProbe->SetDriverState(nullptr);
    }
}

int CNetProbeDriver::Open(CTickleHost& probe)
{
    Abandon(probe);
    CState* pState = nullptr;
    if (!m_spare.empty()) {
        pState = m_spare.back();
        m_spare.pop_back();
        // Checks come in bursts, and a check leaves the caches cold: the entry the next
        // one takes is fetched meanwhile.
        if (!m_spare.empty())
            PrefetchObject(m_spare.back());
    } else {
        pState = m_states.emplace_back(std::make_unique<CState>(m_loop, m_resolver)).get();
    }
    CState& state = *pState;
    state.pProbe = &probe;
    state.nGeneration = m_nNextGeneration++;
    ++m_nActive;
    probe.SetDriverState(pState);
    if (probe.IsPing())
        return 0;  // an echo needs no socket of its own
    return state.socket.Open();
}

CNetProbeDriver::CState* CNetProbeDriver::StateOf(CTickleHost& probe) const
{
    auto* pState = static_cast<CState*>(probe.DriverState());
    return pState && pState->pProbe == &probe ? pState : nullptr;
}

int CNetProbeDriver::Resolve(CTickleHost& probe, const std::string& host)
{
    CState* pState = StateOf(probe);
    if (!pState)
        return WSAENOTSOCK;
    // The entry outlives the lookup: releasing it cancels the lookup first.
    std::string address;
    const int nError = pState->connector.Resolve(host, address, [this, pState](int nCode, const std::string& resolved) {
        Deliver(*pState, EStep::kResolved, nCode, 0, resolved);
    });
    if (nError == 0 && !address.empty())
        probe.OnResolved(0, address);  // may finish, and delete, the probe
    return nError;
}

int CNetProbeDriver::Connect(CTickleHost& probe)
{
    CState* pState = StateOf(probe);
    if (!pState)
        return WSAENOTSOCK;
    // The entry outlives the echo and the connect: releasing it cancels them first.

    if (probe.IsPing()) {
        std::uint32_t nAddress;
        if (!ParseDottedAddress(probe.GetAddress(), nAddress))
            return WSAEINVAL;
        int nError = 0;
        pState->nEcho = m_pinger.Echo(
            nAddress,
            [this, pState](int nCode, std::uint32_t nRttMs) { Deliver(*pState, EStep::kEchoed, nCode, nRttMs); },
            nError);
        return nError;
    }

    return pState->connector.Connect(pState->socket, probe.GetAddress(), static_cast<std::uint16_t>(probe.GetPort()),
                                       m_nConnectTimeoutMs,
                                       [this, pState](int nCode) { Deliver(*pState, EStep::kConnected, nCode); });
}

void CNetProbeDriver::Deliver(CState& state, EStep step, int nCode, std::uint32_t nRttMs,
                              std::string strAddress)
{
    m_completions.push_back({&state, state.nGeneration, step, nCode, nRttMs, std::move(strAddress)});
    if (m_bRunPosted)
        return;
    m_bRunPosted = true;
    m_loop.Post([this, alive = m_pAlive] {
        if (*alive)
            RunCompletions();
    });
}

void CNetProbeDriver::RunCompletions()
{
    m_bRunPosted = false;
    // What is queued now; what comes meanwhile runs on a later turn, after the tasks
    // posted before it, as posted completions always did.
    std::size_t nLeft = m_completions.size() - m_nFirstCompletion;
    const std::shared_ptr<bool> alive = m_pAlive;
    // A completion takes some microseconds: the clock is read after every few.
    constexpr std::size_t kPerClockRead = 4;
    std::size_t nRun = 0;
    while (nLeft-- > 0) {
        CCompletion completion = std::move(m_completions[m_nFirstCompletion++]);
        if (m_nFirstCompletion == m_completions.size()) {
            m_completions.clear();  // keeps the storage for the next burst
            m_nFirstCompletion = 0;
        }
        CState& state = *completion.pState;
        if (state.pProbe && state.nGeneration == completion.nGeneration) {
            Complete(completion, state);  // may end the probe, and with it the entry
            if (!*alive)
                return;
        }
        if (nLeft > 0 && ++nRun % kPerClockRead == 0 && m_loop.SliceUsed())
            break;
    }
    // What was taken goes once it is the larger part, so a steady stream cannot grow it.
    if (m_nFirstCompletion > m_completions.size() / 2) {
        m_completions.erase(m_completions.begin(), m_completions.begin() + static_cast<std::ptrdiff_t>(m_nFirstCompletion));
        m_nFirstCompletion = 0;
    }
    if (m_nFirstCompletion < m_completions.size() && !m_bRunPosted) {
        m_bRunPosted = true;
        m_loop.Post([this, alive] {
            if (*alive)
                RunCompletions();
        });
    }
}

void CNetProbeDriver::Complete(CCompletion& completion, CState& state)
{
    CTickleHost* pProbe = state.pProbe;
    switch (completion.step) {
    case EStep::kResolved:
        pProbe->OnResolved(completion.nCode, completion.strAddress);
        break;
    case EStep::kConnected:
        pProbe->OnConnectEvent(completion.nCode);
        break;
    case EStep::kEchoed:
        state.nEcho = 0;
        if (completion.nCode == 0)
            pProbe->SetRoundTripTime(completion.nRttMs);
        pProbe->OnConnectEvent(completion.nCode == CPinger::kTimedOut ? ERROR_TIMEOUT : completion.nCode);
        break;
    }
}

void CNetProbeDriver::Abandon(CTickleHost& probe)
{
    if (CState* pState = StateOf(probe))
        Release(*pState);
}

void CNetProbeDriver::Release(CState& state)
{
    if (state.nEcho)
        m_pinger.Cancel(state.nEcho);
    state.nEcho = 0;
    state.connector.Cancel();  // the lookup and the connect's limit
    state.socket.Close();
    state.pProbe->SetDriverState(nullptr);
    state.pProbe = nullptr;
    --m_nActive;
    m_spare.push_back(&state);
}
