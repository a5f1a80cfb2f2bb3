// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one wake-up of the loop: one descriptor becomes readable while N are
// watched and idle. With epoll it should not depend on N; a poll()-style scan over the
// same descriptors is measured alongside to show what that saves.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/EventLoop.h"

namespace {

// N descriptors that never become ready (eventfds nobody signals) plus one socket pair
// whose first end is made readable each iteration.
class CDescriptors {
public:
    explicit CDescriptors(int nIdle) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_afdActive);
        for (int i = 0; i < nIdle; ++i)
            m_idle.push_back(eventfd(0, EFD_NONBLOCK));
    }
    ~CDescriptors() {
        for (int fd : m_idle)
            close(fd);
        close(m_afdActive[0]);
        close(m_afdActive[1]);
    }
    CDescriptors(const CDescriptors&) = delete;
    CDescriptors& operator=(const CDescriptors&) = delete;

    bool Ok() const {
        for (int fd : m_idle)
            if (fd < 0)
                return false;
        return m_afdActive[0] >= 0;
    }
    int Active() const { return m_afdActive[0]; }
    const std::vector<int>& Idle() const { return m_idle; }
    void Wake() const { benchmark::DoNotOptimize(write(m_afdActive[1], "x", 1)); }
    void Drain() const {
        char c;
        benchmark::DoNotOptimize(read(m_afdActive[0], &c, 1));
    }

private:
    int m_afdActive[2] = {-1, -1};
    std::vector<int> m_idle;
};

// range(0): descriptors watched in all, the readable one included.
void BM_LoopWakeUp(benchmark::State& state) {
    CDescriptors fds(static_cast<int>(state.range(0)) - 1);
    if (!fds.Ok()) {
        state.SkipWithError("not enough descriptors");
        return;
    }
    CEventLoop loop;
    std::vector<std::unique_ptr<CFdWatch>> watches;
    for (int fd : fds.Idle())
        watches.push_back(loop.Watch(fd, CFdWatch::kReadable, [](unsigned, int) {}));
    long nWakeUps = 0;
    watches.push_back(loop.Watch(fds.Active(), CFdWatch::kReadable, [&](unsigned, int) {
        fds.Drain();
        ++nWakeUps;
    }));
    loop.RunOnce(false);  // registers everything with epoll before timing starts
    for (auto _ : state) {
        fds.Wake();
        loop.RunOnce(true);
    }
    watches.clear();
    if (nWakeUps != state.iterations())
        state.SkipWithError("a wake-up was missed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoopWakeUp)->ArgName("watched")->Arg(1)->Arg(1000);

// What a poll()-based dispatcher pays for the same wake-up: the whole set is handed to
// the kernel and scanned on every wake-up.
void BM_PollScanWakeUp(benchmark::State& state) {
    CDescriptors fds(static_cast<int>(state.range(0)) - 1);
    if (!fds.Ok()) {
        state.SkipWithError("not enough descriptors");
        return;
    }
    std::vector<pollfd> set;
    for (int fd : fds.Idle())
        set.push_back({fd, POLLIN, 0});
    set.push_back({fds.Active(), POLLIN, 0});
    for (auto _ : state) {
        fds.Wake();
        poll(set.data(), set.size(), -1);
        for (pollfd& entry : set)
            if (entry.revents & POLLIN)
                fds.Drain();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PollScanWakeUp)->ArgName("watched")->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
