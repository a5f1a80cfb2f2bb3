// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program with 1000 monitors (TCP, on distinct loopback addresses, with
// listeners in this process), a 60-second interval and the 5-second tick:
//  - start-up to the first tick (the first "Checking" line) and to the tick's last result;
//  - resident memory once the first round of checks is done and after a minute;
//  - CPU used over that minute (which holds one more round of checks), in % of one core.
// Usage: HeadlessFootprint [seconds]   (default 60). Only loopback addresses are used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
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

// User plus system time of a process, in clock ticks.
long long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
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
    const int nSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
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
    CChildProcess program({KESTRELON_BINARY, "--headless", "--verbose"},
                          {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data,
                           "XDG_RUNTIME_DIR=" + home.Path() + "/run", "LC_ALL=C"});
    double nFirstTickMs = -1, nRoundMs = -1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        program.WaitForLines(1, 50);
        const std::string& out = program.Out();
        if (nFirstTickMs < 0 && out.find(" - Checking") != std::string::npos)
            nFirstTickMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (CountLines(out, " - OK\n") + CountLines(out, " - Failed") >= kMonitors) {
            nRoundMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        program.ReadMore();
    }
    const pid_t pid = program.Pid();
    const std::string rssAfterRound = StatusField(pid, "VmRSS:");
    const long long nCpuBefore = CpuTicks(pid);
    const auto idleStart = Clock::now();
    // Its output is read all along: a full pipe would stop the program in mid-round.
    while (Clock::now() - idleStart < std::chrono::seconds(nSeconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        program.ReadMore();
    }
    const double nElapsed = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const long long nCpuAfter = CpuTicks(pid);
    const std::string rssAfterIdle = StatusField(pid, "VmRSS:");
    const std::string hwm = StatusField(pid, "VmHWM:");
    program.Signal(SIGTERM);
    const int nExit = program.Wait(10000);

    const double nCpuPercent =
        100.0 * static_cast<double>(nCpuAfter - nCpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK)) / nElapsed;
    std::printf("start-up to the first tick: %.0f ms\n", nFirstTickMs);
    std::printf("start-up to the first round's last result: %.0f ms\n", nRoundMs);
    std::printf("resident after the first round:%s\n", rssAfterRound.c_str());
    std::printf("resident after %d s:%s (peak%s)\n", nSeconds, rssAfterIdle.c_str(), hwm.c_str());
    std::printf("CPU over %.0f s (one more round of checks in it): %.2f%% of one core\n", nElapsed, nCpuPercent);
    std::printf("exit code after SIGTERM: %d\n", nExit);
    return 0;
}
