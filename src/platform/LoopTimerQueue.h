// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <uv.h>

#include <cstdint>
#include <vector>

class CLoopTimer;

// The loop's one-shot timers, on a single libuv timer. Time-outs come by the thousand
// with the same length (a connect limit per check), and of two timers of one length the
// one started later is due no earlier; so the timers of each length are kept in a list
// in due order, and starting or stopping one costs a few pointer updates where a timer
// heap would touch a dozen timers scattered over memory. There are only ever a few
// lengths at a time.
class CLoopTimerQueue {
public:
    explicit CLoopTimerQueue(uv_loop_t* pLoop);
    CLoopTimerQueue(const CLoopTimerQueue&) = delete;
    CLoopTimerQueue& operator=(const CLoopTimerQueue&) = delete;

    // Starts closing the libuv timer; the queue may be destroyed once the loop ran the close.
    void Close();

    // Puts a timer in, due nMs after the loop's time.
    void Add(CLoopTimer& timer, std::uint64_t nMs);
    void Remove(CLoopTimer& timer);

private:
    struct CLane {
        std::uint64_t nLengthMs;
        CLoopTimer* pHead;  // due first
        CLoopTimer* pTail;
    };

    static void OnTimer(uv_timer_t* pHandle);
    CLane& LaneOf(std::uint64_t nLengthMs);
    // The timer due first (of those due together, the one started first), or null.
    CLoopTimer* Earliest() const;
    // Sets the libuv timer to the earliest due time.
    void Rearm();

    uv_timer_t m_handle;
    std::vector<CLane> m_lanes;
    std::uint64_t m_nNextOrder = 0;
    std::uint64_t m_nArmedDueMs;  // when the libuv timer fires; kNotArmed when it does not
};
