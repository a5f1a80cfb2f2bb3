// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>

class CEventLoop;
struct uv_timer_s;

// A one-shot timer on the loop, for time-outs. Stopping or destroying it is immediate:
// its callback does not run afterwards.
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
    static void OnExpire(uv_timer_s* handle);

    CEventLoop& m_loop;
    uv_timer_s* m_pHandle;  // freed in its close callback
    std::function<void()> m_onExpire;
    bool m_bActive = false;
};
