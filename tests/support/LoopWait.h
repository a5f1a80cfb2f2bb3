// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"

// Runs the loop until pred holds or nMs pass; whether pred held.
inline bool RunLoopUntil(CEventLoop& loop, const std::function<bool()>& pred, unsigned nMs)
{
    bool bExpired = false;
    CLoopTimer deadline(loop);
    deadline.Start(nMs, [&] { bExpired = true; });
    while (!pred() && !bExpired)
        loop.RunOnce(true);
    return pred();
}

inline void RunLoopFor(CEventLoop& loop, unsigned nMs)
{
    RunLoopUntil(loop, [] { return false; }, nMs);
}
