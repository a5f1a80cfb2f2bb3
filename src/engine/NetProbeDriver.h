// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ProbeDriver.h"
#include "platform/TcpConnector.h"

class CEventLoop;
class CNameResolver;
class CPinger;
class CTcpSocket;

// Probes on the real network: names through the system resolver, TCP connections on
// non-blocking sockets, echoes through the shared pinger. What a probe waits for is
// kept here by probe. Completions are queued and run later on the loop, as messages
// were, in slices so a burst of them does not hold the loop up; one for a probe that
// was closed or deleted meanwhile finds no matching entry and is dropped.
class CNetProbeDriver final : public CProbeDriver {
public:
    static constexpr unsigned kConnectTimeoutMs = CTcpConnector::kConnectTimeoutMs;

    CNetProbeDriver(CEventLoop& loop, CNameResolver& resolver, CPinger& pinger,
                    unsigned nConnectTimeoutMs = kConnectTimeoutMs);
    ~CNetProbeDriver() override;

    int Open(CTickleHost& probe) override;
    int Resolve(CTickleHost& probe, const std::string& host) override;
    int Connect(CTickleHost& probe) override;
    void Abandon(CTickleHost& probe) override;

    std::size_t ActiveCount() const { return m_states.size(); }

private:
    struct CState {
        CTickleHost* pProbe = nullptr;
        // Kept with the entry when the probe ends, for the next probe: a check then
        // allocates neither.
        std::unique_ptr<CTcpSocket> pSocket;
        std::unique_ptr<CTcpConnector> pConnector;  // the lookup, and the connect's limit
        std::uint64_t nEcho = 0;
        std::uint64_t nGeneration = 0;  // tells a new probe at an old probe's address apart
    };
    using CStates = std::unordered_map<CTickleHost*, CState>;

    enum class EStep { kResolved, kConnected, kEchoed };
    struct CCompletion {
        CTickleHost* pProbe;
        std::uint64_t nGeneration;
        EStep step;
        int nCode;
        std::uint32_t nRttMs;
        std::string strAddress;  // of a lookup
    };

    // Ends what the entry waits for and keeps it (socket closed, connector idle) for reuse.
    void Release(CStates::iterator it);
    // Queues a step's outcome for the probe that state belongs to now.
    void Deliver(const CState& state, EStep step, int nCode, std::uint32_t nRttMs = 0, std::string strAddress = {});
    void RunCompletions();
    void Complete(CCompletion& completion, CState& state);

    CEventLoop& m_loop;
    CNameResolver& m_resolver;
    CPinger& m_pinger;
    unsigned m_nConnectTimeoutMs;
    CStates m_states;
    std::vector<CStates::node_type> m_spare;
    std::deque<CCompletion> m_completions;
    bool m_bRunPosted = false;
    std::uint64_t m_nNextGeneration = 1;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
