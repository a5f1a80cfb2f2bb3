// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventLoop.h"

#include <sys/ioctl.h>
#include <uv.h>

#include <system_error>
#include <utility>

#include "platform/FdWatchSet.h"
#include "platform/LoopTimerQueue.h"

// A timer owns its handle and its task; both live until the handle's close callback, so a
// callback may kill or replace its own timer and still use its captures.
struct CEventLoop::CTimer {
    uv_timer_t m_handle;
    Task m_onTick;
    bool m_bLive = true;
};

struct CEventLoop::CSignal {
    uv_signal_t m_handle;
    Task m_onSignal;
};

namespace {
uv_handle_t* AsHandle(void* p) { return static_cast<uv_handle_t*>(p); }
}  // namespace

CEventLoop::CEventLoop() : m_pLoop(new uv_loop_t), m_pAsync(new uv_async_t) {
    if (int err = uv_loop_init(m_pLoop); err != 0) {
        delete m_pLoop;
        delete m_pAsync;
        throw std::system_error(-err, std::generic_category(), "uv_loop_init");
    }
    m_pLoop->data = this;
    uv_async_init(m_pLoop, m_pAsync, OnAsync);
    m_pAsync->data = this;
    m_pWatchSet = std::make_unique<CFdWatchSet>(m_pLoop);
    m_pTimerQueue = std::make_unique<CLoopTimerQueue>(m_pLoop);
    // libuv registers descriptors with epoll only when it polls; one pass now makes the
    // backend descriptor report posts from the start, before anyone runs the loop.
    RunPass(UV_RUN_NOWAIT);
}

CEventLoop::~CEventLoop() {
    m_bInPass = true;  // closing below must not try to wake the loop
    m_pWatchSet->Close();
    m_pTimerQueue->Close();
    for (auto& [id, pTimer] : m_timers) {
        pTimer->m_bLive = false;
        uv_close(AsHandle(&pTimer->m_handle), [](uv_handle_t* h) { delete static_cast<CTimer*>(h->data); });
    }
    m_timers.clear();
    for (auto& [signum, pHandle] : m_signals)
        uv_close(AsHandle(pHandle), [](uv_handle_t* h) { delete static_cast<CSignal*>(h->data); });
    m_signals.clear();
    // Handles others made on Native() and forgot: close them so the loop can end.
    uv_walk(
        m_pLoop,
        [](uv_handle_t* h, void* pAsync) {
            if (h != pAsync && !uv_is_closing(h))
                uv_close(h, nullptr);
        },
        m_pAsync);
    // Let everything but the async handle finish closing; their tasks' captures are
    // released then and may still post.
    uv_unref(AsHandle(m_pAsync));
    while (uv_run(m_pLoop, UV_RUN_DEFAULT) != 0) {
    }
    // Tasks never run are dropped, outside the lock in case one posts when released.
    for (;;) {
        std::deque<Task> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped.swap(m_posted);
        }
        if (dropped.empty())
            break;
    }
    uv_close(AsHandle(m_pAsync), [](uv_handle_t* h) { delete reinterpret_cast<uv_async_t*>(h); });
    while (uv_loop_close(m_pLoop) == UV_EBUSY)
        uv_run(m_pLoop, UV_RUN_DEFAULT);
    m_pWatchSet.reset();
    m_pTimerQueue.reset();
    delete m_pLoop;
}

void CEventLoop::Post(Task task) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
    }
    // Sends coalesce; that is fine because OnAsync takes everything queued.
    uv_async_send(m_pAsync);
}

void CEventLoop::OnAsync(uv_async_s* handle) { static_cast<CEventLoop*>(handle->data)->RunPosted(); }

void CEventLoop::RunPosted() {
    // Only the tasks queued now: one posted meanwhile runs on a later pass (its send
    // comes after libuv cleared the pending flag, so it wakes the loop again).
    std::deque<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_posted);
    }
    // A long queue yields to I/O and timers after a slice of time; what is left goes
    // back to the front of the queue, ahead of anything posted meanwhile.
    const bool bOwnSlice = m_nSliceStart == 0;
    if (bOwnSlice)
        m_nSliceStart = uv_hrtime();
    while (!batch.empty()) {
        Task task = std::move(batch.front());
        batch.pop_front();
        if (task)
            task();
        if (!batch.empty() && SliceUsed()) {
            std::lock_guard lock(m_mutex);
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                m_posted.push_front(std::move(*it));
            uv_async_send(m_pAsync);
            break;
        }
    }
    if (bOwnSlice)
        m_nSliceStart = 0;
}

bool CEventLoop::SliceUsed() const {
    return m_nSliceStart != 0 && uv_hrtime() - m_nSliceStart > kPostedSliceNs;
}

bool CEventLoop::SetTimer(unsigned id, unsigned periodMs, Task onTick) {
    if (periodMs == 0 || !onTick)
        return false;
    KillTimer(id);
    auto* pTimer = new CTimer{{}, std::move(onTick)};
    uv_timer_init(m_pLoop, &pTimer->m_handle);
    pTimer->m_handle.data = pTimer;
    // The loop's clock only advances at the start of a pass; from outside one (before Run,
    // or from the GUI between passes) it may be far behind, and the first tick would come early.
    if (!m_bInPass)
        uv_update_time(m_pLoop);
    uv_timer_start(&pTimer->m_handle, OnTimer, periodMs, periodMs);
    m_timers[id] = pTimer;
    WakeIfIdle();
    return true;
}

void CEventLoop::KillTimer(unsigned id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    CTimer* pTimer = it->second;
    m_timers.erase(it);
    // Closing takes it out of libuv's timer heap now, so a tick already due in this pass
    // does not run either; m_bLive guards the one that may be running.
    pTimer->m_bLive = false;
    uv_close(AsHandle(&pTimer->m_handle), [](uv_handle_t* h) { delete static_cast<CTimer*>(h->data); });
    WakeIfIdle();
}

bool CEventLoop::IsTimerSet(unsigned id) const { return m_timers.count(id) != 0; }

void CEventLoop::OnTimer(uv_timer_s* handle) {
    auto* pTimer = static_cast<CTimer*>(handle->data);
    if (pTimer->m_bLive)
        pTimer->m_onTick();
}

std::unique_ptr<CFdWatch> CEventLoop::Watch(int fd, unsigned events, CFdWatch::Callback cb) {
    std::unique_ptr<CFdWatch> pWatch = WatchNonBlocking(fd, events, std::move(cb));
    if (pWatch) {
        int on = 1;
        ioctl(fd, FIONBIO, &on);
    }
    return pWatch;
}

std::unique_ptr<CFdWatch> CEventLoop::WatchNonBlocking(int fd, unsigned events, CFdWatch::Callback cb) {
    if (!cb || fd < 0)
        return nullptr;
    std::unique_ptr<CFdWatch> pWatch(new CFdWatch(*m_pWatchSet, fd, std::move(cb)));
    return pWatch->Register(events) ? std::move(pWatch) : nullptr;
}

bool CEventLoop::OnSignal(int signum, Task onSignal) {
    auto it = m_signals.find(signum);
    uv_signal_s* pOld = it == m_signals.end() ? nullptr : it->second;
    uv_signal_s* pNew = nullptr;
    if (onSignal) {
        auto* pSignal = new CSignal{{}, std::move(onSignal)};
        uv_signal_init(m_pLoop, &pSignal->m_handle);
        pSignal->m_handle.data = pSignal;
        int err = uv_signal_start(
            &pSignal->m_handle, [](uv_signal_t* h, int) { static_cast<CSignal*>(h->data)->m_onSignal(); }, signum);
        if (err != 0) {
            uv_close(AsHandle(&pSignal->m_handle), [](uv_handle_t* h) { delete static_cast<CSignal*>(h->data); });
            WakeIfIdle();
            return false;
        }
        pNew = &pSignal->m_handle;
    }
    // The new handler is in place before the old one goes, so the signal never falls back
    // to its default action (which for most signals ends the process).
    if (pOld != nullptr)
        uv_close(AsHandle(pOld), [](uv_handle_t* h) { delete static_cast<CSignal*>(h->data); });
    if (pNew != nullptr)
        m_signals[signum] = pNew;
    else if (pOld != nullptr)
        m_signals.erase(it);
    WakeIfIdle();
    return true;
}

int CEventLoop::RunPass(int mode) {
    if (m_bInPass)
        return 1;  // libuv does not allow a pass inside a pass
    m_bInPass = true;
    // A pass that does not wait is all busy: its slice starts now. One that waits gives
    // each turn of posted tasks a slice of its own.
    if (mode == UV_RUN_NOWAIT)
        m_nSliceStart = uv_hrtime();
    int alive = uv_run(m_pLoop, static_cast<uv_run_mode>(mode));
    m_nSliceStart = 0;
    m_bInPass = false;
    return alive;
}

void CEventLoop::Run() {
    if (m_bInPass)
        return;  // passes do not nest
    // A Quit that came before Run ends it at once; it is used up either way.
    while (!m_bQuit && RunPass(UV_RUN_DEFAULT) != 0) {
    }
    m_bQuit = false;
}

void CEventLoop::Quit() {
    m_bQuit = true;
    uv_stop(m_pLoop);
}

bool CEventLoop::RunOnce(bool wait) { return RunPass(wait ? UV_RUN_ONCE : UV_RUN_NOWAIT) != 0; }

int CEventLoop::BackendFd() const { return uv_backend_fd(m_pLoop); }

int CEventLoop::BackendTimeoutMs() const {
    // Between passes the loop's clock stands still; read against a stale clock the next
    // deadline would look further away than it is.
    if (!m_bInPass)
        uv_update_time(m_pLoop);
    return uv_backend_timeout(m_pLoop);
}

void CEventLoop::RunNoWait() { RunPass(UV_RUN_NOWAIT); }

void CEventLoop::WakeIfIdle() {
    // Inside a pass the embedding re-reads the timeout when the pass ends anyway.
    if (!m_bInPass)
        uv_async_send(m_pAsync);
}
