// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoopTimerQueue.h"

#include <limits>

#include "platform/LoopTimer.h"

namespace {
constexpr std::uint64_t kNotArmed = std::numeric_limits<std::uint64_t>::max();
}

CLoopTimerQueue::CLoopTimerQueue(uv_loop_t* pLoop) : m_nArmedDueMs(kNotArmed)
{
    uv_timer_init(pLoop, &m_handle);
    m_handle.data = this;
}

void CLoopTimerQueue::Close()
{
    uv_close(reinterpret_cast<uv_handle_t*>(&m_handle), nullptr);
}

CLoopTimerQueue::CLane& CLoopTimerQueue::LaneOf(std::uint64_t nLengthMs)
{
    for (CLane& lane : m_lanes)
        if (lane.nLengthMs == nLengthMs)
            return lane;
    return m_lanes.emplace_back(CLane{nLengthMs, nullptr, nullptr});
}

void CLoopTimerQueue::Add(CLoopTimer& timer, std::uint64_t nMs)
{
    timer.m_nLengthMs = nMs;
    timer.m_nDueMs = uv_now(m_handle.loop) + nMs;
    timer.m_nOrder = m_nNextOrder++;
    CLane& lane = LaneOf(nMs);
    // From the tail: the loop's time never goes back, so this is almost always the place.
    CLoopTimer* pBefore = lane.pTail;
    while (pBefore && pBefore->m_nDueMs > timer.m_nDueMs)
        pBefore = pBefore->m_pPrev;
    timer.m_pPrev = pBefore;
    timer.m_pNext = pBefore ? pBefore->m_pNext : lane.pHead;
    (timer.m_pNext ? timer.m_pNext->m_pPrev : lane.pTail) = &timer;
    (pBefore ? pBefore->m_pNext : lane.pHead) = &timer;
    if (timer.m_nDueMs < m_nArmedDueMs)
        Rearm();
}

void CLoopTimerQueue::Remove(CLoopTimer& timer)
{
    for (auto it = m_lanes.begin(); it != m_lanes.end(); ++it) {
        if (it->nLengthMs != timer.m_nLengthMs)
            continue;
        (timer.m_pPrev ? timer.m_pPrev->m_pNext : it->pHead) = timer.m_pNext;
        (timer.m_pNext ? timer.m_pNext->m_pPrev : it->pTail) = timer.m_pPrev;
        timer.m_pPrev = timer.m_pNext = nullptr;
        if (!it->pHead)
            m_lanes.erase(it);
        break;
    }
    // A timer that goes early leaves the libuv timer set: it fires, finds nothing due and
    // is set again. Only once nothing is left is it stopped, so the loop sees no deadline.
    if (m_lanes.empty() && m_nArmedDueMs != kNotArmed) {
        uv_timer_stop(&m_handle);
        m_nArmedDueMs = kNotArmed;
    }
}

CLoopTimer* CLoopTimerQueue::Earliest() const
{
    CLoopTimer* pFirst = nullptr;
    for (const CLane& lane : m_lanes) {
        CLoopTimer* p = lane.pHead;
        if (!pFirst || p->m_nDueMs < pFirst->m_nDueMs ||
            (p->m_nDueMs == pFirst->m_nDueMs && p->m_nOrder < pFirst->m_nOrder))
            pFirst = p;
    }
    return pFirst;
}

void CLoopTimerQueue::Rearm()
{
    CLoopTimer* pFirst = Earliest();
    if (!pFirst) {
        uv_timer_stop(&m_handle);
        m_nArmedDueMs = kNotArmed;
        return;
    }
    if (pFirst->m_nDueMs == m_nArmedDueMs)
        return;
    const std::uint64_t now = uv_now(m_handle.loop);
    uv_timer_start(&m_handle, &CLoopTimerQueue::OnTimer, pFirst->m_nDueMs > now ? pFirst->m_nDueMs - now : 0, 0);
    m_nArmedDueMs = pFirst->m_nDueMs;
}

void CLoopTimerQueue::OnTimer(uv_timer_t* pHandle)
{
    auto* pQueue = static_cast<CLoopTimerQueue*>(pHandle->data);
    pQueue->m_nArmedDueMs = kNotArmed;
    const std::uint64_t now = uv_now(pHandle->loop);
    // A callback may start, stop or destroy any timer, so the earliest is looked up anew
    // each time.
    for (CLoopTimer* p = pQueue->Earliest(); p && p->m_nDueMs <= now; p = pQueue->Earliest()) {
        pQueue->Remove(*p);
        p->Expire();
    }
    pQueue->Rearm();
}
