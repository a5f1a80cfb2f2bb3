// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <memory>

#include "net/NetFixture.h"

using ::testing::ElementsAre;

namespace {
class NetProbeTest : public NetFixture {
protected:
    // Starts a probe and runs the loop until it reports (or 5 s pass).
    std::vector<int> Probe(CRecordingProbe& probe, bool bPing, const std::string& host, std::uint32_t nPort,
                           std::uint32_t nRttTimeout = 0)
    {
        probe.Start(bPing, host, nPort, nRttTimeout);
        RunUntil([&] { return !probe.m_results.empty(); }, 5000);
        // Any second report arriving in these 20 ms would make the single-element expectations
        // fail.
        RunFor(20);  // nothing more may come
        return probe.m_results;
    }
};

TEST_F(NetProbeTest, ConnectsToAListeningPortAndMeasuresTheTime)
{
    CListener listener;
    CRecordingProbe probe(m_driver, m_clock);
    // Result 0 means the connection was made. The round trip must stay under the 1000 passed as
    // nRttTimeout.
    EXPECT_THAT(Probe(probe, false, "127.0.0.1", listener.Port(), 1000), ElementsAre(0));
    EXPECT_LT(probe.GetRoundTripTime(), 1000u);
    EXPECT_EQ(probe.GetAddress(), "127.0.0.1");
    // A finished probe leaves no active entry in the driver.
    EXPECT_EQ(m_driver.ActiveCount(), 0u);
}

TEST_F(NetProbeTest, RefusedPortIsReportedOnce)
{
    std::uint16_t nPort;
    {
        CListener gone;
        nPort = gone.Port();
    }
    CRecordingProbe probe(m_driver, m_clock);
    // The refusal is reported as 10061, exactly once.
    EXPECT_THAT(Probe(probe, false, "127.0.0.1", nPort), ElementsAre(10061));
    EXPECT_EQ(probe.GetLastError(), 0);  // closed again, ready for the next start
}

TEST_F(NetProbeTest, NamesResolveThroughHostsFileAndDnsAndUnknownNamesFail)
{
    CListener known("127.0.0.2");
    CListener dns("127.0.0.3");
    CRecordingProbe probe(m_driver, m_clock);
    EXPECT_THAT(Probe(probe, false, "known.test", known.Port()), ElementsAre(0));
    EXPECT_EQ(probe.GetAddress(), "127.0.0.2");
    // Probe waits for a non-empty result list, so it is cleared before the next start.
    probe.m_results.clear();
    EXPECT_THAT(Probe(probe, false, "dns.test", dns.Port()), ElementsAre(0));
    EXPECT_EQ(probe.GetAddress(), "127.0.0.3");
    probe.m_results.clear();
    EXPECT_THAT(Probe(probe, false, "missing.test", 80), ElementsAre(11001));
}

TEST_F(NetProbeTest, DottedAddressesFollowTheClassicRules)
{
    CListener listener;
    CRecordingProbe probe(m_driver, m_clock);
    // 127.1 is 127.0.0.1 in the classic short form, taken without any lookup.
    EXPECT_THAT(Probe(probe, false, "127.1", listener.Port()), ElementsAre(0));
    EXPECT_EQ(probe.GetAddress(), "127.1");
    // No lookup is pending: the dotted form never reached the resolver.
    EXPECT_EQ(m_resolver.PendingCount(), 0u);
}

TEST_F(NetProbeTest, EchoAnsweredWithEitherKindOfIcmpSocket)
{
    // The range "0 0" admits group 0 to ICMP datagram sockets. "1 0" admits nobody, so the pinger
    // falls back to a raw socket.
    for (const char* range : {"0 0", "1 0"}) {
        SCOPED_TRACE(range);
        CSysctl groups("/proc/sys/net/ipv4/ping_group_range", range);
        CPinger pinger(m_loop);
        // A new pinger and driver per case, so each one meets the sysctl value just set.
        CNetProbeDriver driver(m_loop, m_resolver, pinger);
        CRecordingProbe probe(driver, m_clock);
        EXPECT_THAT(Probe(probe, true, "127.0.0.1", 0, 1000), ElementsAre(0));
        EXPECT_EQ(pinger.GetMode(), range[0] == '0' ? CPinger::Mode::kDatagram : CPinger::Mode::kRaw);
        EXPECT_LT(probe.GetRoundTripTime(), 1000u);
    }
}

// Without a ping socket (the group range admits nobody) and without the right to a raw
// socket, every echo fails with 4317.
TEST_F(NetProbeTest, NoIcmpSocketGives4317)
{
    CSysctl groups("/proc/sys/net/ipv4/ping_group_range", "1 0");
    // The capability is dropped in a child process, so the test process keeps CAP_NET_RAW for the
    // other tests.
    const pid_t pid = fork();
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        syscall(SYS_capget, &header, data);
        // CAP_NET_RAW is below 32, so it lives in the first data word. It is cleared from both the
        // effective and permitted sets.
        data[0].effective &= ~(1u << CAP_NET_RAW);
        data[0].permitted &= ~(1u << CAP_NET_RAW);
        if (syscall(SYS_capset, &header, data) != 0)
            _exit(2);
        CEventLoop loop;
        CPinger pinger(loop);
        int nError = 0;
        // Echo returning 0 means nothing was sent. nError then says why.
        const bool bRefused = pinger.Echo(htonl(INADDR_LOOPBACK), [](int, std::uint32_t) {}, nError) == 0;
        // _exit ends the child without running the atexit handlers it inherited from the test
        // process.
        _exit(bRefused && nError == CPinger::kNoIcmpSocket && pinger.GetMode() == CPinger::Mode::kUnavailable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(NetProbeTest, UnansweredEchoTimesOutWith1460)
{
    // With echo requests ignored, no reply ever comes, so only the probe's own time-out can end
    // it.
    CSysctl ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1");
    CRecordingProbe probe(m_driver, m_clock);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(Probe(probe, true, "127.0.0.1", 0), ElementsAre(1460));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The wait must last at least 950 ms, so the probe did not give up early.
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    // The timed-out echo left nothing pending in the pinger.
    EXPECT_EQ(m_pinger.PendingCount(), 0u);
}

TEST_F(NetProbeTest, ConnectAttemptThatHangsEndsWith10060)
{
    // A listener whose queue is full drops further connection requests, so the
    // attempt neither succeeds nor fails until the probe gives up.
    CListener full("127.0.0.1", 0);
    std::vector<int> fillers;
    // Four non-blocking connects fill the queue of the backlog-0 listener. RunFor gives them 200
    // ms to settle there.
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(full.Port());
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    RunFor(200);
    CRecordingProbe probe(m_driver, m_clock);
    // With the queue full, the attempt hangs until the probe ends it with 10060.
    EXPECT_THAT(Probe(probe, false, "127.0.0.1", full.Port()), ElementsAre(10060));
    for (int fd : fillers)
        close(fd);
}

TEST_F(NetProbeTest, CancelDuringLookupConnectOrEchoReportsNothingLater)
{
    CSysctl ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1");
    CListener full("127.0.0.1", 0);
    std::vector<std::unique_ptr<CRecordingProbe>> fillers;  // fill the listener's queue
    // Four probes fill the queue the same way. They are destroyed after 100 ms, once their
    // attempts have had time to reach it.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<CRecordingProbe>(m_driver, m_clock));
        fillers.back()->Start(false, "127.0.0.1", full.Port(), 0);
    }
    RunFor(100);
    fillers.clear();

    struct Case {
        const char* what;
        bool bPing;
        std::string host;
        std::uint32_t nPort;
        unsigned nRunFirstMs;
    };
    // nRunFirstMs is the time before Cancel. It is 0 for the lookup, so it is still pending, and
    // 100 ms for the connect and echo, so they are already waiting.
    for (const Case& c : {Case{"lookup", false, "dns.test", 80, 0}, Case{"connect", false, "127.0.0.1", full.Port(), 100},
                          Case{"echo", true, "127.0.0.1", 0, 100}}) {
        SCOPED_TRACE(c.what);
        CRecordingProbe probe(m_driver, m_clock);
        probe.Start(c.bPing, c.host, c.nPort, 0);
        RunFor(c.nRunFirstMs);
        ASSERT_TRUE(probe.m_results.empty());
        probe.Cancel();
        // Cancel reports 10004 within the call itself.
        EXPECT_THAT(probe.m_results, ElementsAre(10004));
        // 1700 ms of loop time lets any late answer or time-out arrive. None may add a second
        // result.
        RunFor(1700);
        EXPECT_THAT(probe.m_results, ElementsAre(10004));
        EXPECT_EQ(m_driver.ActiveCount(), 0u);
    }
    // Cancelling also withdrew the lookup from the resolver and the echo from the pinger.
    EXPECT_EQ(m_resolver.PendingCount(), 0u);
    EXPECT_EQ(m_pinger.PendingCount(), 0u);
}

TEST_F(NetProbeTest, DescriptorsAbove1024Work)
{
    // With the limit raised, 1100 duplicated descriptors push the probe's own sockets above number
    // 1024.
    rlimit limit{4096, 4096};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> filler;
    for (int i = 0; i < 1100; ++i)
        filler.push_back(dup(0));
    CListener listener;
    CRecordingProbe probe(m_driver, m_clock);
    EXPECT_THAT(Probe(probe, false, "127.0.0.1", listener.Port()), ElementsAre(0));
    for (int fd : filler)
        close(fd);
}
}  // namespace
