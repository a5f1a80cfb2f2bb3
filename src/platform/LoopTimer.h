// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>

class CEventLoop;

// A one-shot timer on the loop, for time-outs. Stopping or destroying it is immediate:
// its callback does not run afterwards. Destroy timers before their loop.
class CLoopTimer {
public:
    explicit CLoopTimer(CEventLoop& loop);
    ~CLoopTimer();
    CLoopTimer(const CLoopTimer&) = delete;
    CLoopTimer& operator=(const CLoopTimer&) = delete;

    // (Re)starts the timer: onExpire runs once after nMs.
    void Start(std::uint64_t nMs, std::function<void()> onExpire);
    void Stop();
    bool IsActive() const { return m_bActive; }

private:
    friend class CLoopTimerQueue;
    // Called by the loop's queue, which has already taken the timer out.
    void Expire();

    CEventLoop& m_loop;
    std::function<void()> m_onExpire;
    bool m_bActive = false;  // also: in the loop's queue
    // Its place in the queue while active.
    std::uint64_t m_nLengthMs = 0;
    std::uint64_t m_nDueMs = 0;
    std::uint64_t m_nOrder = 0;  // of starting, which breaks ties between equal due times
    CLoopTimer* m_pPrev = nullptr;
    CLoopTimer* m_pNext = nullptr;
};
