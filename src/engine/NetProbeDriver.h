// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ProbeDriver.h"
#include "platform/TcpConnector.h"
#include "platform/TcpSocket.h"

class CEventLoop;
class CNameResolver;
class CPinger;

// Probes on the real network: names through the system resolver, TCP connections on
// non-blocking sockets, echoes through the shared pinger. What a probe waits for is an
// entry here, which the probe points to. Completions are queued and run later on the
// loop, as messages were, in slices so a burst of them does not hold the loop up; one
// for a probe that was closed or deleted meanwhile finds its entry free or serving
// another probe (a later generation) and is dropped.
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

    std::size_t ActiveCount() const { return m_nActive; }

private:
    // One block per entry: the socket, the connector and its timer are touched together.
    struct CState {
        CState(CEventLoop& loop, CNameResolver& resolver) : socket(loop), connector(loop, resolver) {}
        CTickleHost* pProbe = nullptr;  // null while the entry is free
        // Kept with the entry when the probe ends, for the next probe: a check then
        // allocates neither.
        CTcpSocket socket;
        CTcpConnector connector;  // the lookup, and the connect's limit
        std::uint64_t nEcho = 0;
        std::uint64_t nGeneration = 0;  // tells a new probe at an old probe's address apart
    };

    enum class EStep { kResolved, kConnected, kEchoed };
    struct CCompletion {
        CState* pState;
        std::uint64_t nGeneration;
        EStep step;
        int nCode;
        std::uint32_t nRttMs;
        std::string strAddress;  // of a lookup
    };

    // The probe's entry, or null when it has none (never opened, or abandoned).
    CState* StateOf(CTickleHost& probe) const;
    // Ends what the entry waits for and keeps it (socket closed, connector idle) for reuse.
    void Release(CState& state);
    // Queues a step's outcome for the probe that state belongs to now.
    void Deliver(CState& state, EStep step, int nCode, std::uint32_t nRttMs = 0, std::string strAddress = {});
    void RunCompletions();
    void Complete(CCompletion& completion, CState& state);

    CEventLoop& m_loop;
    CNameResolver& m_resolver;
    CPinger& m_pinger;
    unsigned m_nConnectTimeoutMs;
    // Every entry ever made, at a fixed address until the driver goes: a probe and a
    // queued completion may point to one that has been freed (or serves another probe).
    std::vector<std::unique_ptr<CState>> m_states;
    std::vector<CState*> m_spare;
    std::size_t m_nActive = 0;
    // Queued completions from m_nFirstCompletion on.
    std::vector<CCompletion> m_completions;
    std::size_t m_nFirstCompletion = 0;
    bool m_bRunPosted = false;
    std::uint64_t m_nNextGeneration = 1;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
