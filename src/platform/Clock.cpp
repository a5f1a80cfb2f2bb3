// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <time.h>

namespace {
// The local time of the last second asked for, per thread: a check reads the time several
// times within one second, and working out the local time is the costly part. It is keyed
// on the zone too, so a zone set with tzset takes effect at once, as it would without it.
struct CLocalSecond {
    time_t nSecond = -1;
    const char* pszStd = nullptr;
    const char* pszDst = nullptr;
    long nZone = 0;
    int nDaylight = 0;
    COleDateTime value;

    bool Matches(time_t nAt) const
    {
        return nAt == nSecond && tzname[0] == pszStd && tzname[1] == pszDst && timezone == nZone &&
               daylight == nDaylight;
    }
};
thread_local CLocalSecond t_lastSecond;
}  // namespace

// Whole seconds, like the C library's local time the stored times have always come
// from; the scheduler rounds spans to seconds anyway.
COleDateTime CSystemClock::Now() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    CLocalSecond& last = t_lastSecond;
    if (!last.Matches(ts.tv_sec)) {
        // Converting first sets the zone up when nothing has yet; the key is read after it.
        last.value = COleDateTime::FromTimeT(ts.tv_sec);
        last.nSecond = ts.tv_sec;
        last.pszStd = tzname[0];
        last.pszDst = tzname[1];
        last.nZone = timezone;
        last.nDaylight = daylight;
    }
    return last.value;
}

std::uint64_t CSystemClock::TickMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}
