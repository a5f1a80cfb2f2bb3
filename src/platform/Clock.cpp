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

// How far before a second's end the coarse clock is no longer trusted, in ns, or 0 when
// it is too coarse to help. It steps with the kernel's tick (4 ms here, 1-10 ms
// elsewhere) and was seen to lag by almost two steps in a virtual machine; a tenth of a
// second leaves room for a long stall at the cost of an extra read in a tenth of the calls.
long CoarseMarginNs()
{
    timespec res{};
    if (clock_getres(CLOCK_REALTIME_COARSE, &res) != 0 || res.tv_sec != 0 || res.tv_nsec > 10'000'000)
        return 0;
    return 100'000'000;
}
}  // namespace

// Whole seconds, like the C library's local time the stored times have always come
// from; the scheduler rounds spans to seconds anyway.
COleDateTime CSystemClock::Now() const
{
    // The coarse clock costs a fraction of the exact one (no read of the CPU's counter,
    // which is slow in a virtual machine). It never runs ahead and lags by at most a
    // step or two, so while it reads the cached second, well before that second's end,
    // the exact clock reads the same second too.
    static const long s_nMarginNs = CoarseMarginNs();
    CLocalSecond& last = t_lastSecond;
    timespec ts{};
    if (s_nMarginNs != 0) {
        clock_gettime(CLOCK_REALTIME_COARSE, &ts);
        if (ts.tv_nsec < 1'000'000'000 - s_nMarginNs && last.Matches(ts.tv_sec))
            return last.value;
    }
    clock_gettime(CLOCK_REALTIME, &ts);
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
