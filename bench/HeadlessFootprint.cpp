// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program with 1000 monitors (TCP, on distinct loopback addresses, with
// listeners in this process), a 60-second interval and the 5-second tick:
//  - start-up to the first tick (the first "Checking" line) and to the tick's last result;
//  - resident memory once the first round of checks is done and after the second round;
//  - idle CPU: from 2 s after the first round, over a window in which ticks come but no
//    monitor is due (default 45 s), in % of one core;
//  - CPU over the minute after the first round, which holds the second round of checks.
// CPU time is the kernel's own per-thread account (nanoseconds), summed over the threads.
// Usage: HeadlessFootprint [idle seconds [program]]   (default 45 s, at most 55; the
// program built with this benchmark). Only loopback addresses are used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/ChildProcess.h"
#include "../tests/support/TempDir.h"
#include "persistence/KnownFolders.h"
#include "platform/Clock.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kMonitors = 1000;

std::string Address(int i)
{
    return "127.0." + std::to_string(i / 250 + 10) + "." + std::to_string(i % 250 + 1);
}

// Listeners on every address, and a thread that takes and closes the connections.
class CServers {
public:
    CServers()
    {
        m_ep = epoll_create1(EPOLL_CLOEXEC);
        for (int i = 0; i < kMonitors; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = inet_addr(Address(i).c_str());
            a.sin_port = htons(m_nPort);
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
                std::perror("listen");
                std::exit(1);
            }
            if (m_nPort == 0) {
                socklen_t len = sizeof a;
                getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
                m_nPort = ntohs(a.sin_port);
            }
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = fd;
            epoll_ctl(m_ep, EPOLL_CTL_ADD, fd, &ev);
            m_fds.push_back(fd);
        }
        m_thread = std::thread([this] {
            epoll_event events[64];
            while (!m_bStop) {
                const int n = epoll_wait(m_ep, events, 64, 100);
                for (int i = 0; i < n; ++i) {
                    const int c = accept4(events[i].data.fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (c >= 0)
                        close(c);
                }
            }
        });
    }
    ~CServers()
    {
        m_bStop = true;
        m_thread.join();
        for (int fd : m_fds)
            close(fd);
        close(m_ep);
    }
    std::uint16_t Port() const { return m_nPort; }

private:
    int m_ep;
    std::uint16_t m_nPort = 0;
    std::vector<int> m_fds;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

std::string StatusField(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return line.substr(std::string(field).size());
    return {};
}

// CPU time of all threads of a process, in nanoseconds.
long long CpuNs(pid_t pid)
{
    long long nTotal = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        long long n = 0;
        if (in >> n)
            nTotal += n;
    }
    return nTotal;
}

// Resident kB per mapped file (or [heap], [stack], "anonymous"), largest first.
std::vector<std::pair<long, std::string>> ResidentByMapping(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::vector<std::pair<long, std::string>> sums;
    std::string name;
    for (std::string line; std::getline(in, line);) {
        const std::string first = line.substr(0, line.find(' '));
        if (first.empty())
            continue;
        if (first.back() != ':') {  // a mapping's first line: range perms offset dev inode [path]
            std::size_t pos = 0;
            for (int field = 0; field < 5 && pos != std::string::npos; ++field)
                pos = line.find_first_not_of(' ', line.find(' ', pos));
            name = pos == std::string::npos ? "anonymous" : line.substr(pos);
        } else if (first == "Rss:") {
            const long kb = std::atol(line.c_str() + first.size());
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.second == name; });
            if (it == sums.end())
                sums.emplace_back(kb, name);
            else
                it->first += kb;
        }
    }
    std::sort(sums.begin(), sums.end(), std::greater<>());
    return sums;
}

std::size_t CountLines(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += what.size())
        ++n;
    return n;
}
}  // namespace

int main(int argc, char** argv)
{
    const int nIdleSeconds = std::min(argc > 1 ? std::atoi(argv[1]) : 45, 55);
    const std::string binary = argc > 2 ? argv[2] : KESTRELON_BINARY;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    CServers servers;
    CTempDir home;
    const std::string config = home.Path() + "/config";
    const std::string data = home.Path() + "/data";
    {
        // The data file the program will load: 1000 enabled monitors, monitoring on.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("HOME", home.Path().c_str(), 1);
        CSystemClock clock;
        CRegStore root(config + "/Olvar Zavodivov/Kestrelon/registry.reg", "HKEY_CURRENT_USER");
        CAppPrefs prefs(root, clock);
        prefs.m_location.SetKnownFolders(CKnownFolders::FromEnvironment());
        prefs.StartUp("");
        prefs.SetDefaults();
        prefs.Load();
        for (int i = 0; i < kMonitors; ++i) {
            CServer* s = prefs.m_listServers.AddTail(std::make_unique<CServer>());
            s->m_strHost = Address(i);
            s->m_strPort = std::to_string(servers.Port());
            s->m_dwFlags = SRV_ENABLED;
        }
        prefs.m_dwOptions |= OPT_MONITORING;
        prefs.m_nConnectionType = CONN_PERMANENT;
        prefs.m_globalServer.m_dwFlags = 0;
        if (!prefs.SaveDataFile()) {
            std::fprintf(stderr, "cannot write the data file\n");
            return 1;
        }
    }

    const auto start = Clock::now();
    CChildProcess program({binary, "--headless", "--verbose"},
                          {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data,
                           "XDG_RUNTIME_DIR=" + home.Path() + "/run", "LC_ALL=C"});
    double nFirstTickMs = -1, nRoundMs = -1;
    auto roundDone = [&](std::size_t nRounds) {
        const std::string& out = program.Out();
        return CountLines(out, " - OK\n") + CountLines(out, " - Failed") >= nRounds * kMonitors;
    };
    while (Clock::now() - start < std::chrono::seconds(30)) {
        program.WaitForLines(1, 50);
        if (nFirstTickMs < 0 && program.Out().find(" - Checking") != std::string::npos)
            nFirstTickMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (roundDone(1)) {
            nRoundMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        program.ReadMore();
    }
    const pid_t pid = program.Pid();
    const auto firstRoundEnd = Clock::now();
    const std::string rssAfterRound = StatusField(pid, "VmRSS:");
    const std::string anonAfterRound = StatusField(pid, "RssAnon:");
    const std::string fileAfterRound = StatusField(pid, "RssFile:");
    const long long nCpuAfterRound = CpuNs(pid);
    const auto byMapping = ResidentByMapping(pid);
    // Its output is read all along: a full pipe would stop the program in mid-round.
    auto readUntil = [&](Clock::time_point until) {
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            program.ReadMore();
        }
    };
    readUntil(firstRoundEnd + std::chrono::seconds(2));
    const long long nIdleCpuStart = CpuNs(pid);
    const auto idleStart = Clock::now();
    readUntil(idleStart + std::chrono::seconds(nIdleSeconds));
    const long long nIdleCpu = CpuNs(pid) - nIdleCpuStart;
    const double nIdleElapsed = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const bool bIdleClean = !roundDone(2);  // no check was due in the idle window

    // The second round starts at the first tick 60 s after the first one.
    const auto minuteEnd = firstRoundEnd + std::chrono::seconds(60);
    readUntil(minuteEnd);
    while (!roundDone(2) && Clock::now() < minuteEnd + std::chrono::seconds(20))
        readUntil(Clock::now() + std::chrono::milliseconds(200));
    const double nMinuteElapsed = std::chrono::duration<double>(Clock::now() - firstRoundEnd).count();
    const long long nMinuteCpu = CpuNs(pid) - nCpuAfterRound;
    const bool bSecondRound = roundDone(2);
    const std::string rssAfterSecond = StatusField(pid, "VmRSS:");
    const std::string hwm = StatusField(pid, "VmHWM:");
    program.Signal(SIGTERM);
    const int nExit = program.Wait(10000);

    auto percent = [](long long nNs, double nSeconds) { return 100.0 * static_cast<double>(nNs) / 1e9 / nSeconds; };
    std::printf("start-up to the first tick: %.0f ms\n", nFirstTickMs);
    std::printf("start-up to the first round's last result: %.0f ms\n", nRoundMs);
    std::printf("resident after the first round:%s (anonymous%s, files%s)\n", rssAfterRound.c_str(),
                anonAfterRound.c_str(), fileAfterRound.c_str());
    for (const auto& [kb, name] : byMapping)
        if (kb >= 16)
            std::printf("    %6ld kB  %s\n", kb, name.c_str());
    std::printf("idle CPU over %.0f s (%s): %.4f%% of one core (%.2f ms)\n", nIdleElapsed,
                bIdleClean ? "ticks, nothing due" : "A ROUND FELL IN IT", percent(nIdleCpu, nIdleElapsed),
                static_cast<double>(nIdleCpu) / 1e6);
    std::printf("CPU over %.0f s after the first round (%s): %.3f%% of one core (%.1f ms)\n", nMinuteElapsed,
                bSecondRound ? "the second round in it" : "THE SECOND ROUND DID NOT END",
                percent(nMinuteCpu, nMinuteElapsed), static_cast<double>(nMinuteCpu) / 1e6);
    std::printf("resident after the second round:%s (peak%s)\n", rssAfterSecond.c_str(), hwm.c_str());
    std::printf("exit code after SIGTERM: %d\n", nExit);
    return 0;
}
