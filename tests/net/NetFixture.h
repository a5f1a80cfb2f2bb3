// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/NetProbeDriver.h"
#include "engine/TickleHost.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"

// A TCP listener on a loopback address; port 0 picks a free port.
class CListener {
public:
    // Any bind or listen failure aborts the whole run. The bound port is read back with
    // getsockname, which is how nPort 0 yields the free port chosen.
    explicit CListener(const char* address = "127.0.0.1", int nBacklog = 16, std::uint16_t nPort = 0)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(address);
        a.sin_port = htons(nPort);
        const int on = 1;
        // SO_REUSEADDR lets an explicit port be bound again soon after an earlier socket on it
        // closed.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, nBacklog) != 0)
            std::abort();
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_nPort = ntohs(a.sin_port);
    }
    ~CListener() { Close(); }
    // m_fd is set to -1 after closing, so a Close followed by the destructor closes the descriptor
    // only once.
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    std::uint16_t Port() const { return m_nPort; }

private:
    int m_fd = -1;
    std::uint16_t m_nPort = 0;
};

// Sets a sysctl of this namespace for the life of the object.
class CSysctl {
public:
    // Saves the file's first line before writing the new value, and the destructor writes it back.
    // Two objects on the same path restore in reverse order of construction.
    CSysctl(std::string path, const std::string& value) : m_strPath(std::move(path))
    {
        std::ifstream in(m_strPath);
        std::getline(in, m_strOld);
        std::ofstream(m_strPath) << value;
    }
    ~CSysctl() { std::ofstream(m_strPath) << m_strOld; }

private:
    std::string m_strPath;
    std::string m_strOld;
};

// A probe that the test owns and that records its results.
class CRecordingProbe final : public CTickleHost {
public:
    CRecordingProbe(CProbeDriver& driver, const CClock& clock) : CTickleHost(&driver, clock, false, nullptr) {}
    // Results are appended in order, so a test can check that exactly one result arrived.
    void OnResult(int nCode) override { m_results.push_back(nCode); }
    std::vector<int> m_results;
};

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this variable the test fails at once instead of running on the host's own
        // network.
        if (std::getenv("KESTRELON_NETNS") == nullptr)
            GTEST_FAIL() << "run through tests/net/run-in-netns.sh: these tests need their own network";
    }

    // Runs the loop until pred holds or nMs pass; whether pred held.
    bool RunUntil(const std::function<bool()>& pred, unsigned nMs)
    {
        // The deadline timer fires as a loop event and sets bExpired, so the loop ends by nMs even
        // if pred never holds.
        bool bExpired = false;
        CLoopTimer deadline(m_loop);
        deadline.Start(nMs, [&] { bExpired = true; });
        while (!pred() && !bExpired)
            m_loop.RunOnce(true);
        // pred is asked again after the loop, so a result that arrived on the last turn, alongside
        // the timer, still counts.
        return pred();
    }
    // Runs the loop for nMs.
    void RunFor(unsigned nMs)
    {
        // A predicate that never holds makes RunUntil run the full nMs.
        RunUntil([] { return false; }, nMs);
    }

    CEventLoop m_loop;
    CSystemClock m_clock;
    CNameResolver m_resolver{m_loop};
    CPinger m_pinger{m_loop};
    // Declared after the loop, resolver and pinger it takes, so those are built before it.
    CNetProbeDriver m_driver{m_loop, m_resolver, m_pinger, 1500};
};
