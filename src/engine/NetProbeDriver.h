// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/ProbeDriver.h"
#include "platform/TcpConnector.h"

class CEventLoop;
class CNameResolver;
class CPinger;
class CTcpSocket;

// Probes on the real network: names through the system resolver, TCP connections on
// non-blocking sockets, echoes through the shared pinger. What a probe waits for is
// kept here by probe. Completions are posted to the loop, as messages were, so a burst
// of them is processed in slices; one for a probe that was closed or deleted meanwhile
// finds no matching entry and is dropped.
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
        std::unique_ptr<CTcpSocket> pSocket;
        std::unique_ptr<CTcpConnector> pConnector;  // the lookup, and the connect's limit
        std::uint64_t nEcho = 0;
        std::uint64_t nGeneration = 0;  // tells a new probe at an old probe's address apart
    };

    // Runs step on the probe later on the loop, if it is still waiting for this driver
    // in the same generation.
    void Deliver(CTickleHost* pProbe, std::uint64_t nGeneration, std::function<void(CState&)> step);

    CEventLoop& m_loop;
    CNameResolver& m_resolver;
    CPinger& m_pinger;
    unsigned m_nConnectTimeoutMs;
    std::unordered_map<CTickleHost*, CState> m_states;
    std::uint64_t m_nNextGeneration = 1;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
