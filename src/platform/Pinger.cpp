// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Pinger.h"

#include <netinet/in.h>
#include <linux/icmp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/IcmpEcho.h"
#include "platform/SocketErrors.h"

namespace {
constexpr std::uint8_t kEchoRequest = 8;

std::int64_t RealtimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::uint64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

std::uint16_t Checksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size & 1)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}
}  // namespace

CPinger::CPinger(CEventLoop& loop, unsigned nTimeoutMs) : m_loop(loop), m_nTimeoutMs(nTimeoutMs), m_timer(loop) {}

CPinger::~CPinger()
{
    // Shut-down waits for no echo and reports none.
    m_pending.clear();
    m_pWatch.reset();
    if (m_fd >= 0)
        close(m_fd);
}

bool CPinger::OpenSocket()
{
    if (m_mode == Mode::kDatagram || m_mode == Mode::kRaw)
        return true;
    if (m_mode == Mode::kUnavailable)
        return false;
    // A ping socket needs no privilege where ping_group_range admits the user; a raw
    // socket needs root or CAP_NET_RAW.
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_mode = Mode::kDatagram;
    if (m_fd < 0) {
        m_fd = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_mode = Mode::kRaw;
    }
    if (m_fd < 0) {
        m_mode = Mode::kUnavailable;
        return false;
    }
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // A tick sends up to a thousand echoes at once; their replies must all fit until the
    // loop reads them, or they are lost and counted as time-outs. Root may go beyond the
    // system's limit.
    const int nBuffer = 4 << 20;
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &nBuffer, sizeof nBuffer) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &nBuffer, sizeof nBuffer);
    if (m_mode == Mode::kRaw) {
        // Only echo replies; on loopback the raw socket would also see our own requests.
        icmp_filter filter{};
        filter.data = ~(1u << ICMP_ECHOREPLY);
        setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        std::random_device rd;
        m_nIdentifier = static_cast<std::uint16_t>(rd());
    }
    m_pWatch = m_loop.Watch(m_fd, CFdWatch::kReadable, [this](unsigned, int) { OnReadable(); });
    return true;
}

std::uint64_t CPinger::Echo(std::uint32_t nAddress, Callback cb, int& nError)
{
    if (!OpenSocket()) {
        nError = kNoIcmpSocket;
        return 0;
    }
    // A sequence number still waiting for its reply is not reused.
    std::uint16_t nSequence = m_nNextSequence;
    for (int tries = 0; m_pending.count(nSequence) != 0 && tries < 65536; ++tries)
        nSequence = static_cast<std::uint16_t>(nSequence + 1);
    if (m_pending.count(nSequence) != 0) {
        nError = WSAENOBUFS;
        return 0;
    }
    m_nNextSequence = static_cast<std::uint16_t>(nSequence + 1);

    // Type, code, checksum, identifier, sequence, then the two bytes 40 00.
    std::uint8_t packet[10] = {kEchoRequest, 0, 0, 0,
                               static_cast<std::uint8_t>(m_nIdentifier >> 8), static_cast<std::uint8_t>(m_nIdentifier),
                               static_cast<std::uint8_t>(nSequence >> 8), static_cast<std::uint8_t>(nSequence),
                               0x40, 0x00};
    const std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = nAddress;
    const std::int64_t nSentNs = RealtimeNs();
    if (sendto(m_fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        nError = SocketErrorFromErrno(errno);
        return 0;
    }
    const std::uint64_t nId = m_nNextId++;
    m_pending.emplace(nSequence, CEcho{nId, nAddress, nSentNs, std::move(cb)});
    m_deadlines.push_back(CDeadline{MonotonicMs() + m_nTimeoutMs, nSequence, nId});
    if (!m_timer.IsActive())
        ArmDeadline();
    nError = 0;
    return nId;
}

void CPinger::Cancel(std::uint64_t nId)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.nId == nId) {
            m_pending.erase(it);
            return;
        }
    }
}

int CPinger::OnReadable()
{
    // A bounded number per wake-up: a burst of a thousand replies must not hold the loop;
    // the rest is read on the next pass.
    int nRead = 0;
    for (; nRead < kRepliesPerWake; ++nRead) {
        std::uint8_t buffer[1500];
        sockaddr_in from{};
        iovec iov{buffer, sizeof buffer};
        alignas(cmsghdr) char control[256];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(m_fd, &msg, MSG_DONTWAIT);
        if (n < 0)
            break;  // EAGAIN, or an error that the deadline turns into a time-out

        std::int64_t nReceivedNs = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec ts;
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                nReceivedNs = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
            }
        }
        if (nReceivedNs == 0)
            nReceivedNs = RealtimeNs();

        CEchoReply reply;
        if (!ParseEchoReply(buffer, static_cast<std::size_t>(n), m_mode == Mode::kRaw, reply))
            continue;
        const std::uint16_t nSequence = reply.m_nSequence;
        // A ping socket only ever sees replies to its own identifier.
        if (m_mode == Mode::kRaw && reply.m_nIdentifier != m_nIdentifier)
            continue;
        auto it = m_pending.find(nSequence);
        if (it == m_pending.end() || it->second.nAddress != from.sin_addr.s_addr)
            continue;
        const std::int64_t nRttNs = nReceivedNs - it->second.nSentNs;
        Complete(nSequence, 0, nRttNs > 0 ? static_cast<std::uint32_t>(nRttNs / 1000000) : 0);
    }
    return nRead;
}

void CPinger::Complete(std::uint16_t nSequence, int nCode, std::uint32_t nRttMs)
{
    auto it = m_pending.find(nSequence);
    if (it == m_pending.end())
        return;
    Callback cb = std::move(it->second.cb);
    m_pending.erase(it);
    cb(nCode, nRttMs);
}

void CPinger::ArmDeadline()
{
    // Completed and cancelled echoes leave their deadline behind; skip them here.
    while (!m_deadlines.empty()) {
        const CDeadline& d = m_deadlines.front();
        auto it = m_pending.find(d.nSequence);
        if (it != m_pending.end() && it->second.nId == d.nId)
            break;
        m_deadlines.pop_front();
    }
    if (m_deadlines.empty()) {
        m_timer.Stop();
        return;
    }
    const std::uint64_t now = MonotonicMs();
    const std::uint64_t due = m_deadlines.front().nDueMs;
    m_timer.Start(due > now ? due - now : 0, [this] { OnDeadline(); });
}

void CPinger::OnDeadline()
{
    // Replies already queued count, as they arrived before the deadline.
    while (OnReadable() == kRepliesPerWake) {
    }
    const std::uint64_t now = MonotonicMs();
    std::vector<std::uint16_t> expired;
    while (!m_deadlines.empty() && m_deadlines.front().nDueMs <= now) {
        const CDeadline d = m_deadlines.front();
        m_deadlines.pop_front();
        auto it = m_pending.find(d.nSequence);
        if (it != m_pending.end() && it->second.nId == d.nId)
            expired.push_back(d.nSequence);
    }
    for (std::uint16_t nSequence : expired)
        Complete(nSequence, kTimedOut, 0);
    ArmDeadline();
}
