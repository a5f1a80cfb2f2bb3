// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoopTimer.h"

#include <uv.h>

#include "platform/EventLoop.h"

CLoopTimer::CLoopTimer(CEventLoop& loop) : m_loop(loop), m_pHandle(new uv_timer_t)
{
    uv_timer_init(m_loop.Native(), m_pHandle);
    m_pHandle->data = this;
}

CLoopTimer::~CLoopTimer()
{
    // libuv lets go of the handle in its close callback; until then it must not point here.
    m_pHandle->data = nullptr;
    uv_close(reinterpret_cast<uv_handle_t*>(m_pHandle),
             [](uv_handle_t* h) { delete reinterpret_cast<uv_timer_t*>(h); });
}

void CLoopTimer::Start(std::uint64_t nMs, std::function<void()> onExpire)
{
    m_onExpire = std::move(onExpire);
    m_bActive = true;
    // Between passes the loop's clock stands still; a time-out measured from it would
    // end early.
    if (!m_loop.m_bInPass)
        uv_update_time(m_loop.Native());
    uv_timer_start(m_pHandle, &CLoopTimer::OnExpire, nMs, 0);
    m_loop.WakeIfIdle();
}

void CLoopTimer::Stop()
{
    m_bActive = false;
    m_onExpire = nullptr;
    uv_timer_stop(m_pHandle);
}

void CLoopTimer::OnExpire(uv_timer_s* handle)
{
    auto* pTimer = static_cast<CLoopTimer*>(handle->data);
    if (!pTimer || !pTimer->m_bActive)
        return;
    pTimer->m_bActive = false;
    // The callback may destroy this timer.
    auto onExpire = std::move(pTimer->m_onExpire);
    pTimer->m_onExpire = nullptr;
    onExpire();
}
