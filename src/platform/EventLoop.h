// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

struct uv_loop_s;
struct uv_async_s;
struct uv_timer_s;
struct uv_signal_s;

class CEventLoop;
class CFdWatchSet;
class CLoopTimerQueue;

// A descriptor watched by the loop; stops watching when destroyed, at once: no callback
// follows, even one already due in the same pass. The callback may destroy its own watch
// (then it must not touch its captures afterwards). Destroy watches before their loop.
class CFdWatch {
public:
    enum : unsigned { kReadable = 1, kWritable = 2, kHangUp = 4 };
    // events: the kinds that are ready; status: 0, or a negative errno when polling failed
    // (an error condition on the descriptor), which also pauses the watch.
    using Callback = std::function<void(unsigned events, int status)>;

    ~CFdWatch();
    CFdWatch(const CFdWatch&) = delete;
    CFdWatch& operator=(const CFdWatch&) = delete;

    // Changes the kinds of readiness that are reported; 0 pauses the watch.
    void Change(unsigned events);
    // Moves the watch, with its callback, to another non-blocking descriptor (the old one
    // leaves the set as on destruction, and nothing more of it is reported); false when
    // epoll refuses the new one, which leaves the watch on none. A socket reopened for each
    // attempt keeps its watch this way instead of making a new one.
    bool Move(int fd, unsigned events);
    // Leaves the descriptor as destruction would; the watch is on none until a Move.
    void Detach();
    // -1 when on none.
    int Fd() const { return m_fd; }
    // The owner closes the descriptor as soon as this watch is destroyed or detached. A watch the
    // kernel has disarmed (it delivered its event and was not armed again) then leaves
    // the set with the close instead of a call of its own; one still armed is taken out
    // as always, since a copy of the descriptor in a child being started would keep it
    // in the set.
    void WillCloseFd() { m_bFdClosing = true; }

private:
    friend class CEventLoop;
    friend class CFdWatchSet;
    CFdWatch(CFdWatchSet& set, int fd, Callback cb);
    // Puts the descriptor in the set, armed for events; false when epoll refuses it.
    bool Register(unsigned events);
    // The kernel delivered these epoll events (and with them disarmed the descriptor).
    void OnEvents(std::uint32_t nEpollEvents);
    void Arm();

    CFdWatchSet& m_set;
    int m_fd;
    Callback m_cb;
    unsigned m_nWanted = 0;  // what the owner watches for; 0 while paused
    unsigned m_nArmed = 0;   // what the kernel would report now; 0 once it delivered an event
    bool* m_pbDestroyed = nullptr;  // set while the callback runs
    bool m_bFdClosing = false;
};

// The one event loop of the program. Everything runs on the thread that runs it;
// Post is the only member that other threads may call.
class CEventLoop {
public:
    using Task = std::function<void()>;

    CEventLoop();
    ~CEventLoop();
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    // Thread-safe; tasks run on the loop thread in the order they were posted. A long
    // queue is run in slices of a few milliseconds, so I/O and timers are not held up.
    void Post(Task task);
    // Whether the work under way has used the loop's slice of a few milliseconds: in a
    // non-blocking pass (an embedding's) all of it since the pass began, else the posted
    // tasks of this turn; false outside both. A task that works through a long list in
    // steps checks it after each step and posts the rest, so a pass stays near the slice
    // however many such tasks it runs.
    bool SliceUsed() const;

    // Periodic timer; the first call comes after periodMs. Setting an id that is
    // already set replaces it. Returns false when the period is 0.
    bool SetTimer(unsigned id, unsigned periodMs, Task onTick);
    // Stops the timer at once: no tick of it runs after this returns.
    void KillTimer(unsigned id);
    bool IsTimerSet(unsigned id) const;

    // One watch per descriptor; nullptr when fd cannot be watched (a regular file, a
    // closed descriptor, one already watched). The descriptor is made non-blocking.
    std::unique_ptr<CFdWatch> Watch(int fd, unsigned events, CFdWatch::Callback cb);
    // The same for a descriptor opened non-blocking: no system call but the watch's own.
    std::unique_ptr<CFdWatch> WatchNonBlocking(int fd, unsigned events, CFdWatch::Callback cb);

    // Calls onSignal on the loop thread whenever the process receives signum; replaces an
    // earlier handler of signum, an empty task removes it. False for an invalid signum.
    bool OnSignal(int signum, Task onSignal);

    // Runs until Quit (or until nothing is left to wait for).
    void Run();
    void Quit();
    // One pass over the loop: with wait, blocks until something happens.
    // Returns whether anything is still active. Passes do not nest: called from inside
    // a callback, RunOnce and RunNoWait return at once.
    bool RunOnce(bool wait);

    // Embedding in another loop (the GUI): the descriptor that becomes readable when
    // this loop has work, the time in ms until its next timer (-1: none), and one
    // non-blocking pass.
    int BackendFd() const;
    int BackendTimeoutMs() const;
    void RunNoWait();

    // For the platform layer only (name lookups, processes): the underlying loop.
    uv_loop_s* Native() { return m_pLoop; }

private:
    static constexpr std::uint64_t kPostedSliceNs = 4'000'000;

    friend class CFdWatch;
    friend class CLoopTimer;
    struct CTimer;
    struct CSignal;
    static void OnAsync(uv_async_s* handle);
    static void OnTimer(uv_timer_s* handle);
    void RunPosted();
    int RunPass(int mode);
    // Makes the backend descriptor readable when a handle was started or closed outside
    // a pass, so an embedding loop that sleeps on it comes back and re-reads the timeout.
    void WakeIfIdle();

    uv_loop_s* m_pLoop;
    uv_async_s* m_pAsync;
    std::unique_ptr<CFdWatchSet> m_pWatchSet;
    std::unique_ptr<CLoopTimerQueue> m_pTimerQueue;
    std::mutex m_mutex;
    std::deque<Task> m_posted;
    std::map<unsigned, CTimer*> m_timers;
    std::map<int, uv_signal_s*> m_signals;
    bool m_bInPass = false;
    bool m_bQuit = false;
    std::uint64_t m_nSliceStart = 0;  // when the slice under way began; 0 outside one
};
