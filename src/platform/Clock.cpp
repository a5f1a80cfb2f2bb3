// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <time.h>

// Whole seconds, like the C library's local time the stored times have always come
// from; the scheduler rounds spans to seconds anyway.
COleDateTime CSystemClock::Now() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return COleDateTime::FromTimeT(ts.tv_sec);
}

std::uint64_t CSystemClock::TickMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}
