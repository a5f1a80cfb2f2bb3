// SPDX-License-Identifier: GPL-3.0-or-later
// One scheduler tick with 1000 due monitors on distinct loopback addresses
// (127.0.x.y), from the tick to the last result processed, against a bare baseline
// over the same addresses in the same run, the two taking turns (the medians of each
// tick's ratio to the baseline run beside it, on the wall clock and in CPU time):
//  - TCP: a plain non-blocking connect loop on epoll;
//  - ICMP: `fping -c1 -i0` (when installed; no pause between its echoes).
// Also reported: the longest single stretch the loop thread was busy (the tick itself
// or any later pass), which must stay short for the window to stay responsive, on the
// wall clock and in the thread's CPU time (which other programs cannot stretch); and per
// check, the system calls (all, and epoll_ctl alone) and heap allocations of ours and
// of the baseline, in a few ticks of their own before the timed ones (system calls need
// tracefs and root; allocations are counted by a stand-in allocator linked into this
// program). Only loopback addresses are used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <uv.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MonitorCore.h"
#include "support/AllocationCounter.h"
#include "support/SyscallCounter.h"

namespace {
using Clock = BenchClock;

// CPU time of this process (to the nanosecond) and of the children it has waited for
// (fping), in ms.
double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    double nMs = static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    for (const timeval& tv : {usage.ru_utime, usage.ru_stime})
        nMs += static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    return nMs;
}

// The baseline: connect to every address at once on one epoll set and wait until all
// connections are established.
double BareEpollConnect(std::uint16_t nPort)
{
    const auto start = Clock::now();
    int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds;
    for (int i = 0; i < kMonitors; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(Address(i).c_str());
        a.sin_port = htons(nPort);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        epoll_event ev{};
        ev.events = EPOLLOUT;
        ev.data.fd = fd;
        epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        fds.push_back(fd);
    }
    int nDone = 0;
    epoll_event events[256];
    while (nDone < kMonitors) {
        const int n = epoll_wait(ep, events, 256, 5000);
        for (int i = 0; i < n; ++i) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(events[i].data.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            epoll_ctl(ep, EPOLL_CTL_DEL, events[i].data.fd, nullptr);
            close(events[i].data.fd);
            ++nDone;
        }
        if (n <= 0)
            break;
    }
    close(ep);
    return Ms(Clock::now() - start);
}

double Fping(bool& bAvailable)
{
    std::string command = "fping -c1 -q -i0 -t1000";
    for (int i = 0; i < kMonitors; ++i)
        command += " " + Address(i);
    command += " 2>/dev/null";
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    bAvailable = rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) != 127;
    return Ms(Clock::now() - start);
}

// System calls and allocations over a stretch of work, summed over the iterations.
struct CCallCounts {
    CSyscallCounter syscalls{"raw_syscalls/sys_enter"};
    CSyscallCounter epollCtls{"syscalls/sys_enter_epoll_ctl"};
    double nSyscalls = 0, nEpollCtls = 0, nAllocations = 0;

    template <typename F>
    auto Count(F&& work)
    {
        const std::uint64_t nAllocBefore = allocation_counter::Count();
        syscalls.Start();
        epollCtls.Start();
        auto result = work();
        syscalls.Stop();
        epollCtls.Stop();
        nAllocations += static_cast<double>(allocation_counter::Count() - nAllocBefore);
        nSyscalls += static_cast<double>(syscalls.Count());
        nEpollCtls += static_cast<double>(epollCtls.Count());
        return result;
    }
    void Report(benchmark::State& state, const std::string& prefix, double nChecks) const
    {
        if (!syscalls.IsAvailable())
            state.SetLabel("system calls not counted: needs root and tracefs "
                           "(mount -t tracefs nodev /sys/kernel/tracing)");
        if (syscalls.IsAvailable())
            state.counters[prefix + "_syscalls_per_check"] = nSyscalls / nChecks;
        if (epollCtls.IsAvailable())
            state.counters[prefix + "_epoll_ctl_per_check"] = nEpollCtls / nChecks;
        state.counters[prefix + "_allocs_per_check"] = nAllocations / nChecks;
    }
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a cold tick, a few counted pairs, then per iteration one measured tick and one
// baseline run, and reports both with their ratios, the longest busy stretch, the failed
// checks, and the calls each made per check. The two sides take turns at going first, so neither always
// meets the caches and the kernel's state the other left; each pair's ratios are taken
// on the wall clock and in CPU time, and their medians shrug off the runs a busy machine
// stretched. tidy runs before each measured run, outside the times and counts.
void RunTicks(benchmark::State& state, CCore& core, const std::function<double()>& baseline,
              const char* pszBaselineName, const char* pszBaselineShort, const std::function<void()>& tidy)
{
    // The first tick after start meets cold caches and a cold kernel; it is reported
    // on its own.
    const auto cold = core.Tick();
    baseline();
    state.counters["cold_tick_busy_ms"] = cold.nBusyMs;
    double nLongest = 0, nLongestCpu = 0;
    int nFailures = core.nFailures;
    // System calls and allocations are counted in ticks of their own, outside the timed
    // ones: counting a system call costs the kernel time on each, which would stretch
    // the side that makes more of them (the baseline).
    constexpr int kCountedPairs = 3;
    CCallCounts oursCalls, baselineCalls;
    for (int i = 0; i < kCountedPairs; ++i) {
        tidy();
        oursCalls.Count([&] { return core.Tick(); });
        nFailures += core.nFailures;
        tidy();
        baselineCalls.Count(baseline);
    }
    std::vector<double> ours, bases, oursCpu, basesCpu, ratios, cpuRatios;
    bool bOursFirst = true;
    for (auto _ : state) {
        CCore::CTimes tick{};
        double nOursCpu = 0, nBaseline = 0, nBaselineCpu = 0;
        const auto runOurs = [&] {
            tidy();
            const double nCpuStart = ProcessCpuMs();
            tick = core.Tick();
            nOursCpu = ProcessCpuMs() - nCpuStart;
        };
        const auto runBaseline = [&] {
            tidy();
            const double nCpuStart = ProcessCpuMs();
            nBaseline = baseline();
            nBaselineCpu = ProcessCpuMs() - nCpuStart;
        };
        if (bOursFirst) {
            runOurs();
            runBaseline();
        } else {
            runBaseline();
            runOurs();
        }
        bOursFirst = !bOursFirst;
        ours.push_back(tick.nMs);
        oursCpu.push_back(nOursCpu);
        if (nBaseline > 0) {
            bases.push_back(nBaseline);
            basesCpu.push_back(nBaselineCpu);
            ratios.push_back(tick.nMs / nBaseline);
            cpuRatios.push_back(nOursCpu / nBaselineCpu);
        }
        nLongest = std::max(nLongest, tick.nBusyMs);
        nLongestCpu = std::max(nLongestCpu, tick.nBusyCpuMs);
        nFailures += core.nFailures;
        state.SetIterationTime(tick.nMs / 1000);
    }
    const double nCounted = kCountedPairs * kMonitors;
    state.counters["ours_ms"] = Median(ours);
    state.counters["ours_cpu_ms"] = Median(oursCpu);
    oursCalls.Report(state, "ours", nCounted);
    if (!bases.empty()) {
        state.counters[pszBaselineName] = Median(bases);
        state.counters[std::string(pszBaselineShort) + "_cpu_ms"] = Median(basesCpu);
        state.counters["ratio_median"] = Median(ratios);
        state.counters["cpu_ratio_median"] = Median(cpuRatios);
        baselineCalls.Report(state, pszBaselineShort, nCounted);
    }
    state.counters["longest_busy_ms"] = nLongest;
    state.counters["longest_busy_cpu_ms"] = nLongestCpu;
    state.counters["failed_checks"] = nFailures;
}

void BM_TickTcp(benchmark::State& state)
{
    RaiseDescriptorLimit();
    CListeners listeners;
    CCore core(false, listeners.nPort);
    RunTicks(
        state, core, [&] { return BareEpollConnect(listeners.nPort); }, "epoll_connect_ms", "bare",
        [&] { listeners.Drain(); });
}
BENCHMARK(BM_TickTcp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_TickIcmp(benchmark::State& state)
{
    RaiseDescriptorLimit();
    CCore core(true, 0);
    RunTicks(
        state, core,
        [] {
            bool bAvailable = false;
            const double nMs = Fping(bAvailable);
            return bAvailable ? nMs : 0.0;
        },
        "fping_ms", "fping", [] {});
}
BENCHMARK(BM_TickIcmp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace

BENCHMARK_MAIN();
