// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoopTimer.h"

#include <uv.h>

#include "platform/EventLoop.h"
#include "platform/LoopTimerQueue.h"

CLoopTimer::CLoopTimer(CEventLoop& loop) : m_loop(loop) {}

CLoopTimer::~CLoopTimer()
{
    if (m_bActive)
        m_loop.m_pTimerQueue->Remove(*this);
}

void CLoopTimer::Start(std::uint64_t nMs, std::function<void()> onExpire)
{
    m_onExpire = std::move(onExpire);
    if (m_bActive)
        m_loop.m_pTimerQueue->Remove(*this);
    m_bActive = true;
    // Between passes the loop's clock stands still; a time-out measured from it would
    // end early.
    if (!m_loop.m_bInPass)
        uv_update_time(m_loop.Native());
    m_loop.m_pTimerQueue->Add(*this, nMs);
    m_loop.WakeIfIdle();
}

void CLoopTimer::Stop()
{
    m_onExpire = nullptr;
    if (m_bActive) {
        m_bActive = false;
        m_loop.m_pTimerQueue->Remove(*this);
    }
}

void CLoopTimer::Expire()
{
    m_bActive = false;
    // The callback may destroy this timer.
    auto onExpire = std::move(m_onExpire);
    m_onExpire = nullptr;
    onExpire();
}
