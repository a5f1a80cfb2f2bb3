// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/ErrorCodes.h"
#include "platform/LoopTimer.h"

class CEventLoop;
class CFdWatch;

// ICMP echoes for every ping check through one socket on the loop: a ping socket where
// the system allows it, else a raw socket (root), else every echo fails with 4317.
// Replies are matched by identifier and sequence number; an echo that is not answered
// within the time-out ends with 11010. The round trip is measured from the kernel's
// receive time stamp.
class CPinger {
public:
    enum class Mode { kUnopened, kDatagram, kRaw, kUnavailable };
    // nCode: 0 or an error code; nRttMs: the round trip when nCode is 0.
    using Callback = std::function<void(int nCode, std::uint32_t nRttMs)>;

    static constexpr int kNoIcmpSocket = ERROR_INVALID_OPERATION;
    static constexpr int kTimedOut = IP_REQ_TIMED_OUT;
    static constexpr int kRepliesPerWake = 128;

    explicit CPinger(CEventLoop& loop, unsigned nTimeoutMs = 1000);
    ~CPinger();
    CPinger(const CPinger&) = delete;
    CPinger& operator=(const CPinger&) = delete;

    // Sends one echo to an IPv4 address (network order). Returns its id, or 0 when it
    // could not be sent (nError then holds the code; nothing is called back).
    std::uint64_t Echo(std::uint32_t nAddress, Callback cb, int& nError);
    // The echo's reply, if it still comes, is dropped; nothing is called back.
    void Cancel(std::uint64_t nId);

    Mode GetMode() const { return m_mode; }
    std::size_t PendingCount() const { return m_pending.size(); }

private:
    struct CEcho {
        std::uint64_t nId;
        std::uint32_t nAddress;
        std::int64_t nSentNs;  // CLOCK_REALTIME, as the kernel stamps replies
        Callback cb;
    };
    struct CDeadline {
        std::uint64_t nDueMs;  // monotonic
        std::uint16_t nSequence;
        std::uint64_t nId;
    };

    bool OpenSocket();
    // Reads queued replies; how many packets it read.
    int OnReadable();
    void OnDeadline();
    void ArmDeadline();
    void Complete(std::uint16_t nSequence, int nCode, std::uint32_t nRttMs);

    CEventLoop& m_loop;
    unsigned m_nTimeoutMs;
    Mode m_mode = Mode::kUnopened;
    int m_fd = -1;
    std::unique_ptr<CFdWatch> m_pWatch;
    CLoopTimer m_timer;
    std::uint16_t m_nIdentifier = 0;  // raw sockets; a ping socket has the kernel's
    std::uint16_t m_nNextSequence = 1;
    std::uint64_t m_nNextId = 1;
    std::unordered_map<std::uint16_t, CEcho> m_pending;  // by sequence number
    std::deque<CDeadline> m_deadlines;                    // in sending order, so in due order
};
