// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loop/LoopRunner.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"

#if KESTRELON_LOOP_QT
#include <QEventLoop>
#include <QTimer>
#endif

using namespace std::chrono_literals;

namespace {

constexpr unsigned kSentinelId = 1000;

// Two connected descriptors: [0] is watched, [1] is the peer.
class CFdPair {
public:
    explicit CFdPair(bool bPipe) {
        int rc = bPipe ? pipe2(m_afd, O_CLOEXEC) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_afd);
        EXPECT_EQ(rc, 0);
    }
    ~CFdPair() {
        Close(0);
        Close(1);
    }
    CFdPair(const CFdPair&) = delete;
    CFdPair& operator=(const CFdPair&) = delete;

    int operator[](int i) const { return m_afd[i]; }
    void Close(int i) {
        if (m_afd[i] >= 0)
            close(m_afd[i]);
        m_afd[i] = -1;
    }
    void Send(int i) const { ASSERT_EQ(write(m_afd[i], "x", 1), 1); }

private:
    int m_afd[2] = {-1, -1};
};

class CEventLoopTest : public testing::Test {
protected:
    // Runs until a timer set now for ms has ticked and the loop has polled once more after
    // it: every timer due earlier has run and every descriptor ready by then was reported.
    void RunPast(unsigned ms) {
        bool bDone = false;
        m_loop.SetTimer(kSentinelId, ms, [&] {
            m_loop.KillTimer(kSentinelId);
            m_loop.Post([&] { bDone = true; });
        });
        ASSERT_TRUE(m_runner.RunUntil([&] { return bDone; }));
    }

    CEventLoop m_loop;
    CLoopRunner m_runner{m_loop};
};

TEST_F(CEventLoopTest, PostedTasksRunInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        m_loop.Post([&order, i] { order.push_back(i); });
    ASSERT_TRUE(m_runner.RunUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(order[i], i);
}

TEST_F(CEventLoopTest, PostsFromManyThreadsKeepEachThreadsOrderAndAllRunOnTheLoopThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    const auto loopThread = std::this_thread::get_id();
    std::vector<int> next(kThreads, 0);
    int nRun = 0;
    int nOutOfOrder = 0;
    int nOffThread = 0;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                m_loop.Post([&, t, i] {
                    ++nRun;
                    if (std::this_thread::get_id() != loopThread)
                        ++nOffThread;
                    if (next[t]++ != i)
                        ++nOutOfOrder;
                });
            }
        });
    }
    // The loop runs while the threads post.
    bool bAll = m_runner.RunUntil([&] { return nRun == kThreads * kPerThread; });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(bAll) << nRun << " tasks ran";
    EXPECT_EQ(nOutOfOrder, 0);
    EXPECT_EQ(nOffThread, 0);
}

TEST_F(CEventLoopTest, TaskPostedFromATaskRunsAfterItAndAfterTasksQueuedBefore) {
    std::vector<std::string> order;
    m_loop.Post([&] {
        order.push_back("A begins");
        m_loop.Post([&] { order.push_back("B"); });
        order.push_back("A ends");
    });
    m_loop.Post([&] { order.push_back("C"); });
    ASSERT_TRUE(m_runner.RunUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"A begins", "A ends", "C", "B"}));
}

TEST_F(CEventLoopTest, TaskThatKeepsPostingItselfDoesNotHoldUpTimers) {
    // Each repost waits for a later pass, so the timer gets its turn long before the end.
    constexpr int kReposts = 20000;
    int nPosted = 0;
    int nPostedAtTick = -1;
    std::function<void()> repost = [&] {
        if (++nPosted < kReposts)
            m_loop.Post(repost);
    };
    ASSERT_TRUE(m_loop.SetTimer(1, 5, [&] {
        if (nPostedAtTick < 0)
            nPostedAtTick = nPosted;
    }));
    m_loop.Post(repost);
    ASSERT_TRUE(m_runner.RunUntil([&] { return nPosted == kReposts && nPostedAtTick >= 0; }));
    EXPECT_LT(nPostedAtTick, kReposts);
}

// Keeps the thread busy, as a step of real work would.
void Spin(std::chrono::microseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST_F(CEventLoopTest, TaskWorkingInStepsKeepsItsOrderAndLetsTimersAndLaterTasksIn) {
    // Far more work than one slice: the task posts its rest whenever the slice is used.
    constexpr int kSteps = 3000;
    std::vector<int> done;
    int nTurns = 0;
    int nDoneAtTick = -1;
    int nDoneWhenLaterTaskRan = -1;
    std::function<void(int)> work = [&](int nFrom) {
        ++nTurns;
        for (int i = nFrom; i < kSteps; ++i) {
            Spin(20us);
            done.push_back(i);
            if (i + 1 < kSteps && m_loop.SliceUsed()) {
                m_loop.Post([&work, i] { work(i + 1); });
                return;
            }
        }
    };
    ASSERT_TRUE(m_loop.SetTimer(1, 5, [&] {
        if (nDoneAtTick < 0)
            nDoneAtTick = static_cast<int>(done.size());
    }));
    EXPECT_FALSE(m_loop.SliceUsed());
    m_loop.Post([&] { work(0); });
    m_loop.Post([&] { nDoneWhenLaterTaskRan = static_cast<int>(done.size()); });
    ASSERT_TRUE(m_runner.RunUntil([&] { return done.size() == kSteps && nDoneAtTick >= 0; }));
    for (int i = 0; i < kSteps; ++i)
        ASSERT_EQ(done[static_cast<std::size_t>(i)], i);
    EXPECT_GT(nTurns, 1);
    EXPECT_LT(nDoneAtTick, kSteps);
    EXPECT_LT(nDoneWhenLaterTaskRan, kSteps);
    EXPECT_FALSE(m_loop.SliceUsed());
}

#if KESTRELON_LOOP_QT
TEST_F(CEventLoopTest, QtTimersRunBetweenTwoPassesThatBothHaveWork) {
    // Every task outlasts Qt's 1-ms timer and posts the next: work is always ready, yet
    // Qt's loop (as it runs a window: exec) must get its timers in between.
    constexpr int kTasks = 20;
    int nRun = 0;
    int nBeats = 0;
    QEventLoop qtLoop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++nBeats; });
    std::function<void()> task = [&] {
        Spin(2ms);
        if (++nRun < kTasks)
            m_loop.Post(task);
        else
            qtLoop.quit();
    };
    QTimer::singleShot(10000, &qtLoop, &QEventLoop::quit);
    beat.start(1);
    m_loop.Post(task);
    qtLoop.exec();
    ASSERT_EQ(nRun, kTasks);
    // One beat between every two tasks; a driver that let Qt serve its descriptor ahead
    // of its timers gets about one per two.
    EXPECT_GT(nBeats, kTasks * 3 / 4);
}
#endif

TEST_F(CEventLoopTest, TimerTicksEveryPeriodStartingOnePeriodAfterItIsSet) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> ticks;
    RunPast(5);
    std::this_thread::sleep_for(50ms);  // idle between passes: the loop's clock falls behind
    const auto set = Clock::now();
    ASSERT_TRUE(m_loop.SetTimer(1, 30, [&] { ticks.push_back(Clock::now()); }));
    EXPECT_TRUE(m_loop.IsTimerSet(1));
    ASSERT_TRUE(m_runner.RunUntil([&] { return ticks.size() >= 3; }));
    // The loop's clock counts whole milliseconds, hence the 1 ms of slack.
    EXPECT_GE(ticks[0] - set, 29ms);
    EXPECT_GE(ticks[1] - ticks[0], 29ms);
    EXPECT_GE(ticks[2] - ticks[1], 29ms);
    EXPECT_TRUE(m_loop.IsTimerSet(1));
}

TEST_F(CEventLoopTest, SettingAnIdAgainReplacesItsTimer) {
    int nOld = 0;
    int nNew = 0;
    ASSERT_TRUE(m_loop.SetTimer(1, 10, [&] { ++nOld; }));
    ASSERT_TRUE(m_runner.RunUntil([&] { return nOld == 1; }));
    ASSERT_TRUE(m_loop.SetTimer(1, 10, [&] { ++nNew; }));
    ASSERT_TRUE(m_runner.RunUntil([&] { return nNew == 3; }));
    EXPECT_EQ(nOld, 1);

    m_loop.KillTimer(1);
    EXPECT_FALSE(m_loop.IsTimerSet(1));
    RunPast(50);
    EXPECT_EQ(nNew, 3);
}

TEST_F(CEventLoopTest, TimerWithoutPeriodOrTaskIsRefusedAndLeavesTheIdAlone) {
    EXPECT_FALSE(m_loop.SetTimer(2, 0, [] {}));
    EXPECT_FALSE(m_loop.SetTimer(2, 10, {}));
    EXPECT_FALSE(m_loop.IsTimerSet(2));

    int nTicks = 0;
    ASSERT_TRUE(m_loop.SetTimer(1, 10, [&] { ++nTicks; }));
    EXPECT_FALSE(m_loop.SetTimer(1, 0, [] { ADD_FAILURE() << "refused timer ticked"; }));
    EXPECT_TRUE(m_loop.IsTimerSet(1));
    EXPECT_TRUE(m_runner.RunUntil([&] { return nTicks == 2; }));
}

TEST_F(CEventLoopTest, KilledTimerNeverTicksEvenWhenOverdue) {
    int nTicks = 0;
    ASSERT_TRUE(m_loop.SetTimer(1, 5, [&] { ++nTicks; }));
    std::this_thread::sleep_for(30ms);  // makes the tick overdue, not a wait for anything
    m_loop.KillTimer(1);
    EXPECT_FALSE(m_loop.IsTimerSet(1));
    RunPast(50);
    EXPECT_EQ(nTicks, 0);
}

TEST_F(CEventLoopTest, TimerKilledByAnotherTickOfTheSamePassNeverTicks) {
    int nFirst = 0;
    int nSecond = 0;
    // Set inside one pass, both get the same deadline; the first set ticks first.
    m_loop.Post([&] {
        m_loop.SetTimer(1, 20, [&] {
            ++nFirst;
            m_loop.KillTimer(2);
        });
        m_loop.SetTimer(2, 20, [&] { ++nSecond; });
    });
    ASSERT_TRUE(m_runner.RunUntil([&] { return nFirst >= 1; }));
    RunPast(50);
    EXPECT_EQ(nSecond, 0);
    EXPECT_FALSE(m_loop.IsTimerSet(2));
}

// The tick goes on using its captures after killing or replacing its own timer.
TEST_F(CEventLoopTest, TimerMayKillItselfFromItsTick) {
    auto pTicks = std::make_shared<int>(0);
    ASSERT_TRUE(m_loop.SetTimer(1, 5, [this, pTicks] {
        m_loop.KillTimer(1);
        ++*pTicks;
    }));
    ASSERT_TRUE(m_runner.RunUntil([&] { return *pTicks == 1; }));
    RunPast(50);
    EXPECT_EQ(*pTicks, 1);
    EXPECT_FALSE(m_loop.IsTimerSet(1));
    EXPECT_EQ(pTicks.use_count(), 1);  // the killed timer let go of its task
}

TEST_F(CEventLoopTest, TimerMayReplaceItselfFromItsTick) {
    auto pOld = std::make_shared<int>(0);
    int nNew = 0;
    ASSERT_TRUE(m_loop.SetTimer(1, 5, [this, pOld, &nNew] {
        m_loop.SetTimer(1, 5, [&nNew] { ++nNew; });
        ++*pOld;
    }));
    ASSERT_TRUE(m_runner.RunUntil([&] { return nNew == 3; }));
    EXPECT_EQ(*pOld, 1);
}

TEST_F(CEventLoopTest, OneShotTimersFireOnceInDueOrderWhateverTheirLengths) {
    std::vector<std::string> fired;
    CLoopTimer late(m_loop), early(m_loop), middle(m_loop), earlyToo(m_loop), stopped(m_loop);
    late.Start(60, [&] { fired.push_back("late"); });
    early.Start(10, [&] { fired.push_back("early"); });
    stopped.Start(5, [&] { fired.push_back("stopped"); });
    middle.Start(35, [&] { fired.push_back("middle"); });
    earlyToo.Start(10, [&] { fired.push_back("early too"); });
    stopped.Stop();
    EXPECT_FALSE(stopped.IsActive());
    ASSERT_TRUE(m_runner.RunUntil([&] { return fired.size() == 4; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "early too", "middle", "late"}));
    RunPast(30);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_FALSE(late.IsActive());
}

TEST_F(CEventLoopTest, OneShotTimerStoppedOrDestroyedByAnotherDueInTheSamePassNeverFires) {
    int nFirst = 0, nRestarted = 0;
    bool bOtherFired = false, bDestroyedFired = false;
    CLoopTimer first(m_loop), other(m_loop);
    auto pDestroyed = std::make_unique<CLoopTimer>(m_loop);
    // All three are due before the pass that runs them starts.
    first.Start(5, [&] {
        ++nFirst;
        other.Stop();
        pDestroyed.reset();
        // Restarted from its own callback, it fires once more.
        first.Start(5, [&] { ++nRestarted; });
    });
    other.Start(5, [&] { bOtherFired = true; });
    pDestroyed->Start(5, [&] { bDestroyedFired = true; });
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(m_runner.RunUntil([&] { return nRestarted == 1; }));
    RunPast(20);
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nRestarted, 1);
    EXPECT_FALSE(bOtherFired);
    EXPECT_FALSE(bDestroyedFired);
}

enum class EAction { kNone, kWritePeer, kClosePeer };

struct CReadinessCase {
    const char* szName;
    bool bPipe;
    unsigned watchFor;
    EAction action;
    unsigned expected;
};

// Keeps test names readable: gtest lists each case with its parameter printed.
void PrintTo(const CReadinessCase& c, std::ostream* pOut) { *pOut << c.szName; }

class CEventLoopFdWatchTest : public CEventLoopTest, public testing::WithParamInterface<CReadinessCase> {};

TEST_P(CEventLoopFdWatchTest, ReportsWhatItWatchesForOnceItHappens) {
    const CReadinessCase& c = GetParam();
    CFdPair fds(c.bPipe);
    unsigned events = 0;
    int status = 1;
    auto pWatch = m_loop.Watch(fds[0], c.watchFor, [&](unsigned ev, int st) {
        events |= ev;
        status = st;
    });
    ASSERT_NE(pWatch, nullptr);
    if (c.action != EAction::kNone) {
        RunPast(30);
        EXPECT_EQ(events, 0u) << "reported before it happened";
        if (c.action == EAction::kWritePeer)
            fds.Send(1);
        else
            fds.Close(1);
    }
    ASSERT_TRUE(m_runner.RunUntil([&] { return (events & c.expected) == c.expected; })) << events;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(events & ~c.watchFor, 0u) << "reported what it did not watch for";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CEventLoopFdWatchTest,
    testing::Values(
        CReadinessCase{"WritableSocket", false, CFdWatch::kWritable, EAction::kNone, CFdWatch::kWritable},
        CReadinessCase{"ReadableWhenPeerWrites", false, CFdWatch::kReadable, EAction::kWritePeer,
                       CFdWatch::kReadable},
        CReadinessCase{"HangUpWhenSocketPeerCloses", false, CFdWatch::kHangUp, EAction::kClosePeer,
                       CFdWatch::kHangUp},
        CReadinessCase{"HangUpWhenPipeWriterCloses", true, CFdWatch::kReadable | CFdWatch::kHangUp,
                       EAction::kClosePeer, CFdWatch::kHangUp}),
    [](const testing::TestParamInfo<CReadinessCase>& param) { return std::string(param.param.szName); });

TEST_F(CEventLoopTest, PollingErrorIsPassedOn) {
    CFdPair fds(true);
    fds.Close(0);  // a pipe without reader
    int status = 0;
    auto pWatch = m_loop.Watch(fds[1], CFdWatch::kWritable, [&](unsigned, int st) { status = st; });
    ASSERT_NE(pWatch, nullptr);
    ASSERT_TRUE(m_runner.RunUntil([&] { return status != 0; }));
    EXPECT_LT(status, 0);
}

TEST_F(CEventLoopTest, WatchRefusesWhatItCannotWatch) {
    auto noop = [](unsigned, int) {};
    std::FILE* pFile = std::tmpfile();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(m_loop.Watch(fileno(pFile), CFdWatch::kReadable, noop), nullptr) << "regular file";
    std::fclose(pFile);

    CFdPair fds(false);
    auto pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, noop);
    ASSERT_NE(pWatch, nullptr);
    EXPECT_EQ(m_loop.Watch(fds[0], CFdWatch::kReadable, noop), nullptr) << "already watched";
    EXPECT_EQ(m_loop.Watch(fds[1], CFdWatch::kReadable, {}), nullptr) << "no callback";
    int closedFd = dup(fds[1]);
    close(closedFd);
    EXPECT_EQ(m_loop.Watch(closedFd, CFdWatch::kReadable, noop), nullptr) << "closed descriptor";
}

TEST_F(CEventLoopTest, ChangeToNothingPausesAWatchAndChangeBackResumesIt) {
    CFdPair fds(false);
    fds.Send(1);  // stays unread, so the descriptor stays readable
    int nCalls = 0;
    std::unique_ptr<CFdWatch> pWatch;
    pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, [&](unsigned, int) {
        ++nCalls;
        pWatch->Change(0);
    });
    ASSERT_NE(pWatch, nullptr);
    ASSERT_TRUE(m_runner.RunUntil([&] { return nCalls == 1; }));
    RunPast(30);
    EXPECT_EQ(nCalls, 1);
    pWatch->Change(CFdWatch::kReadable);
    EXPECT_TRUE(m_runner.RunUntil([&] { return nCalls == 2; }));
}

TEST_F(CEventLoopTest, WatchReportsAgainAfterEachEventAndSwitchesToOtherKinds) {
    CFdPair fds(false);
    int nReads = 0;
    unsigned last = 0;
    std::unique_ptr<CFdWatch> pWatch;
    pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, [&](unsigned ev, int) {
        last = ev;
        char c;
        if ((ev & CFdWatch::kReadable) && read(fds[0], &c, 1) == 1)
            ++nReads;
    });
    ASSERT_NE(pWatch, nullptr);
    for (int i = 1; i <= 3; ++i) {
        fds.Send(1);
        ASSERT_TRUE(m_runner.RunUntil([&] { return nReads == i; })) << "write " << i;
    }
    pWatch->Change(CFdWatch::kWritable);
    ASSERT_TRUE(m_runner.RunUntil([&] { return last == CFdWatch::kWritable; }));
    EXPECT_EQ(nReads, 3);
}

TEST_F(CEventLoopTest, WatchDestroyedByAnotherCallbackOfTheSamePassReportsNothing) {
    // Both descriptors are readable before the pass, so both events come from one poll;
    // whichever callback runs first destroys the other watch.
    CFdPair first(false);
    CFdPair second(false);
    first.Send(1);
    second.Send(1);
    int nCalls = 0;
    std::unique_ptr<CFdWatch> pFirst;
    std::unique_ptr<CFdWatch> pSecond;
    auto onReadable = [&](std::unique_ptr<CFdWatch>& pSelf, std::unique_ptr<CFdWatch>& pOther) {
        ++nCalls;
        pOther.reset();
        pSelf->Change(0);
    };
    pFirst = m_loop.Watch(first[0], CFdWatch::kReadable, [&](unsigned, int) { onReadable(pFirst, pSecond); });
    pSecond = m_loop.Watch(second[0], CFdWatch::kReadable, [&](unsigned, int) { onReadable(pSecond, pFirst); });
    ASSERT_TRUE(pFirst && pSecond);
    ASSERT_TRUE(m_runner.RunUntil([&] { return nCalls >= 1; }));
    RunPast(30);
    EXPECT_EQ(nCalls, 1);
    EXPECT_TRUE((pFirst == nullptr) != (pSecond == nullptr));
}

TEST_F(CEventLoopTest, WatchMayBeDestroyedByItsOwnCallback) {
    CFdPair fds(false);
    fds.Send(1);  // stays unread: a watch still alive would report it again
    int nCalls = 0;
    std::unique_ptr<CFdWatch> pWatch;
    pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, [&](unsigned, int) {
        ++nCalls;
        pWatch.reset();
    });
    ASSERT_NE(pWatch, nullptr);
    ASSERT_TRUE(m_runner.RunUntil([&] { return nCalls == 1; }));
    RunPast(30);
    EXPECT_EQ(nCalls, 1);
}

// A watch moved to another descriptor reports that one only: the first stays readable
// (unread) after the move, and events of both come from one poll, so a stale one of the
// first would be delivered to the moved watch if it were not dropped.
TEST_F(CEventLoopTest, WatchMovedToAnotherDescriptorReportsOnlyThatOne) {
    CFdPair first(false);
    CFdPair second(false);
    CFdPair other(false);
    first.Send(1);
    second.Send(1);
    other.Send(1);
    std::vector<int> reported;  // the descriptor each event came for
    std::unique_ptr<CFdWatch> pWatch;
    std::unique_ptr<CFdWatch> pOther;
    bool bMoved = false;
    auto moveOnce = [&] {
        if (!bMoved) {
            bMoved = true;
            EXPECT_TRUE(pWatch->Move(second[0], CFdWatch::kReadable));
        }
    };
    pWatch = m_loop.Watch(first[0], CFdWatch::kReadable, [&](unsigned, int) {
        reported.push_back(pWatch->Fd());
        moveOnce();
        if (pWatch->Fd() == second[0] && reported.back() == second[0])
            pWatch->Change(0);
    });
    pOther = m_loop.Watch(other[0], CFdWatch::kReadable, [&](unsigned, int) {
        pOther->Change(0);
        moveOnce();
    });
    ASSERT_TRUE(pWatch && pOther);
    ASSERT_TRUE(m_runner.RunUntil([&] { return !reported.empty() && reported.back() == second[0]; }));
    RunPast(30);
    // Either the first descriptor's event ran before the move, or none of it ran at all.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), second[0]);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), second[0]), 1);
    EXPECT_LE(std::count(reported.begin(), reported.end(), first[0]), 1);
    EXPECT_EQ(reported.size(), 1 + std::count(reported.begin(), reported.end(), first[0]));

    // Detached, and put back: the data still unread there is reported again.
    pWatch->Detach();
    EXPECT_EQ(pWatch->Fd(), -1);
    ASSERT_TRUE(pWatch->Move(second[0], CFdWatch::kReadable));
    ASSERT_TRUE(m_runner.RunUntil([&] { return std::count(reported.begin(), reported.end(), second[0]) == 2; }));
}

// A watch whose descriptor is closed right after it (a socket that connected) leaves the
// set with the close. A copy of the descriptor (as a child being started holds) keeps the
// kernel's entry alive: it must report nothing more, armed or not.
TEST_F(CEventLoopTest, WatchGoneWithItsClosedDescriptorReportsNothingMore) {
    for (const bool bDelivered : {true, false}) {
        CFdPair fds(false);
        int nCalls = 0;
        std::unique_ptr<CFdWatch> pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, [&](unsigned, int) {
            ++nCalls;
            pWatch->Change(0);
        });
        ASSERT_NE(pWatch, nullptr);
        if (bDelivered) {
            fds.Send(1);
            ASSERT_TRUE(m_runner.RunUntil([&] { return nCalls == 1; }));
        }
        const int nCopy = dup(fds[0]);
        pWatch->WillCloseFd();
        pWatch.reset();
        fds.Close(0);
        fds.Send(1);
        RunPast(30);
        EXPECT_EQ(nCalls, bDelivered ? 1 : 0) << bDelivered;
        close(nCopy);
    }
}

TEST_F(CEventLoopTest, WorkAddedWhileTheLoopIdlesIsPickedUp) {
    RunPast(10);  // now nothing is due: an embedding loop sleeps without a deadline
    bool bTicked = false;
    ASSERT_TRUE(m_loop.SetTimer(1, 10, [&] { bTicked = true; }));
    EXPECT_TRUE(m_runner.RunUntil([&] { return bTicked; }));
    m_loop.KillTimer(1);

    RunPast(10);
    CFdPair fds(false);
    fds.Send(1);
    bool bReadable = false;
    auto pWatch = m_loop.Watch(fds[0], CFdWatch::kReadable, [&](unsigned, int) { bReadable = true; });
    ASSERT_NE(pWatch, nullptr);
    EXPECT_TRUE(m_runner.RunUntil([&] { return bReadable; }));
}

TEST_F(CEventLoopTest, PassesDoNotNestAndTheLoopGoesOnAfterwards) {
    bool bInner = false;
    bool bInnerRanInside = false;
    m_loop.Post([&] {
        m_loop.Post([&] { bInner = true; });
#if KESTRELON_LOOP_QT
        // As a modal dialog opened from a callback does: Qt's loop runs inside ours.
        QEventLoop nested;
        QTimer::singleShot(50, &nested, &QEventLoop::quit);
        nested.exec();
#else
        m_loop.RunOnce(false);
#endif
        bInnerRanInside = bInner;
    });
    ASSERT_TRUE(m_runner.RunUntil([&] { return bInner; }));
    EXPECT_FALSE(bInnerRanInside);
}

TEST_F(CEventLoopTest, SignalRunsItsHandlerOnTheLoopThread) {
    const auto loopThread = std::this_thread::get_id();
    int nEarlier = 0;
    int nCalls = 0;
    bool bOnLoopThread = false;
    ASSERT_TRUE(m_loop.OnSignal(SIGUSR1, [&] { ++nEarlier; }));
    ASSERT_TRUE(m_loop.OnSignal(SIGUSR1, [&] {
        ++nCalls;
        bOnLoopThread = std::this_thread::get_id() == loopThread;
    }));
    std::thread([] { raise(SIGUSR1); }).join();
    ASSERT_TRUE(m_runner.RunUntil([&] { return nCalls == 1; }));
    EXPECT_TRUE(bOnLoopThread);
    EXPECT_EQ(nEarlier, 0) << "the replaced handler ran";
}

TEST_F(CEventLoopTest, InvalidSignalIsRefused) {
    EXPECT_FALSE(m_loop.OnSignal(0, [] {}));
    EXPECT_FALSE(m_loop.OnSignal(SIGKILL, [] {}));
}

TEST_F(CEventLoopTest, QuitPostedFromAnotherThreadEndsRun) {
    bool bGaveUp = false;
    // Fails the test rather than hanging it should Quit not work.
    m_loop.SetTimer(2, 20000, [&] {
        bGaveUp = true;
        m_loop.Quit();
    });
    int nTicks = 0;
    std::thread quitter;
    m_loop.SetTimer(1, 5, [&] {
        if (++nTicks == 3)
            quitter = std::thread([&] { m_loop.Post([&] { m_loop.Quit(); }); });
    });
    m_loop.Run();
    if (quitter.joinable())
        quitter.join();
    EXPECT_FALSE(bGaveUp);
    EXPECT_GE(nTicks, 3);
}

TEST(CEventLoopDestructionTest, ReleasesTasksTimersAndSignalHandlers) {
    auto pHeld = std::make_shared<int>(0);
    std::weak_ptr<int> held = pHeld;
    {
        CEventLoop loop;
        loop.Post([pHeld] {});
        loop.SetTimer(1, 1000, [pHeld] {});
        loop.OnSignal(SIGUSR2, [pHeld] {});
        pHeld.reset();
        EXPECT_FALSE(held.expired());
    }
    EXPECT_TRUE(held.expired());
}

}  // namespace
