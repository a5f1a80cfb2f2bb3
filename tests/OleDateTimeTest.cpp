// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OleDateTime.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/Clock.h"

namespace {

// Builds a std::tm from calendar numbers as written, shifting the year by 1900 and the month by
// one; tm_isdst -1 leaves daylight saving to be determined, so no offset is forced either way.
std::tm MakeTm(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return tm;
}

// Wraps a raw day count with valid status, so GetAsTm and ElapsedMilliseconds get exact values
// without going through FromTm.
COleDateTime Valid(double dt)
{
    COleDateTime value;
    value.m_dt = dt;
    value.m_status = COleDateTime::valid;
    return value;
}

// One row of the round-trip table: the integer part of dt counts days from day zero and the
// fraction is the share of the day, so 0.25 is 06:00; weekday is tm_wday, where 0 is Sunday.
struct CKnownDate {
    int year, month, day, hour, minute, second;
    int weekday;
    double dt;
};

TEST(OleDateTimeTest, KnownDatesConvertBothWays)
{
    // For negative counts the fraction is still time of day on the day named by the integer part:
    // -1.25 is day -1 at 06:00, and -36522.75 is day -36522 at 18:00; the last row is the largest
    // count that still converts.
    const CKnownDate cases[] = {
        {1899, 12, 30, 0, 0, 0, 6, 0.0},
        {1899, 12, 30, 6, 0, 0, 6, 0.25},
        {1900, 1, 1, 0, 0, 0, 1, 2.0},
        {1970, 1, 1, 0, 0, 0, 4, 25569.0},
        {2000, 2, 29, 0, 0, 0, 2, 36585.0},
        {2026, 12, 7, 12, 0, 5, 1, 46363.50005787037},
        // Before the epoch the day counts down but the time of day still counts up.
        {1899, 12, 29, 0, 0, 0, 5, -1.0},
        {1899, 12, 29, 6, 0, 0, 5, -1.25},
        {1800, 1, 1, 18, 0, 0, 3, -36522.75},
        {100, 1, 1, 0, 0, 0, 5, -657434.0},
        {9999, 12, 31, 23, 59, 59, 5, 2958465.999988426},
    };
    // SCOPED_TRACE tags every failure inside the loop with the row's date and time, so a failing
    // row can be found.
    for (const CKnownDate& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                                        << c.minute << ":" << c.second);
        // Forward direction, fields to day count, compared within 1e-9 days, far below a
        // millisecond.
        const COleDateTime value = COleDateTime::FromTm(MakeTm(c.year, c.month, c.day, c.hour, c.minute, c.second));
        ASSERT_TRUE(value.IsValid());
        EXPECT_NEAR(value.m_dt, c.dt, 1e-9);

        // The backward direction starts from the expected count, not from FromTm's result, so an
        // error in one direction cannot hide one in the other.
        std::tm back{};
        ASSERT_TRUE(Valid(c.dt).GetAsTm(back));
        EXPECT_EQ(back.tm_year + 1900, c.year);
        EXPECT_EQ(back.tm_mon + 1, c.month);
        EXPECT_EQ(back.tm_mday, c.day);
        EXPECT_EQ(back.tm_hour, c.hour);
        EXPECT_EQ(back.tm_min, c.minute);
        EXPECT_EQ(back.tm_sec, c.second);
        EXPECT_EQ(back.tm_wday, c.weekday);
    }
}

TEST(OleDateTimeTest, GetAsTmRoundsToTheNearestSecond)
{
    // One second as a share of a day; offsets of 0.4 and 0.6 of it sit on either side of the
    // half-second rounding point.
    constexpr double kSecond = 1.0 / 86400.0;
    // In the third row, 0.4 s before day 2 must round forward onto day 2 at midnight; in the
    // fourth, -2 + 0.4 s is day -1 at 23:59:59.6 and rounds onto day 0; in -0.25 the integer part
    // is minus zero, so it is day 0 at 06:00, not day -1.
    const struct {
        double dt;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {46363.5 + 0.4 * kSecond, 2026, 12, 7, 12, 0, 0},
        {46363.5 + 0.6 * kSecond, 2026, 12, 7, 12, 0, 1},
        {2.0 - 0.4 * kSecond, 1900, 1, 1, 0, 0, 0},      // rounds up over midnight
        {-1.0 - (1.0 - 0.4 * kSecond), 1899, 12, 30, 0, 0, 0},  // 1899-12-29 23:59:59.6
        {-0.25, 1899, 12, 30, 6, 0, 0},                   // day part "minus zero"
    };
    for (const auto& c : cases) {
        std::tm tm{};
        ASSERT_TRUE(Valid(c.dt).GetAsTm(tm)) << c.dt;
        EXPECT_EQ(tm.tm_year + 1900, c.year) << c.dt;
        EXPECT_EQ(tm.tm_mon + 1, c.month) << c.dt;
        EXPECT_EQ(tm.tm_mday, c.day) << c.dt;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.dt;
        EXPECT_EQ(tm.tm_min, c.minute) << c.dt;
        EXPECT_EQ(tm.tm_sec, c.second) << c.dt;
    }
}

TEST(OleDateTimeTest, OutOfRangeOrNotValidHasNoBrokenDownTime)
{
    std::tm tm{};
    // 2958466 is one day past the last convertible count, and 2958465.9999999 rounds to 86400 s,
    // which spills into that same day; -657435 is one day below the table's smallest row; NaN and
    // infinity name no date.
    for (double dt : {2958466.0, 2958465.9999999, -657435.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Valid(dt).GetAsTm(tm)) << dt;
    // An otherwise convertible number must still fail when its status is null or invalid, so the
    // status alone can decide the result.
    COleDateTime notValid = Valid(1.0);
    notValid.m_status = COleDateTime::null;
    EXPECT_FALSE(notValid.GetAsTm(tm));
    notValid.m_status = COleDateTime::invalid;
    EXPECT_FALSE(notValid.GetAsTm(tm));
}

TEST(OleDateTimeTest, FieldsThatDoNotRoundTripAreInvalid)
{
    // Each tm has a field out of range or a day its month lacks (April has 30 days, 1900 is no
    // leap year), or a year outside 100 to 9999; FromTm must mark these invalid rather than move
    // them to another date.
    const std::tm cases[] = {
        MakeTm(2026, 4, 31, 0, 0, 0),  MakeTm(1900, 2, 29, 0, 0, 0), MakeTm(2026, 1, 0, 0, 0, 0),
        MakeTm(2026, 1, 1, 24, 0, 0),  MakeTm(2026, 1, 1, 0, 60, 0), MakeTm(2026, 1, 1, 0, 0, 60),
        MakeTm(2026, 1, 1, 0, 0, -1),  MakeTm(2026, 13, 1, 0, 0, 0), MakeTm(2026, 0, 1, 0, 0, 0),
        MakeTm(99, 12, 31, 23, 59, 59), MakeTm(10000, 1, 1, 0, 0, 0),
    };
    for (const std::tm& tm : cases) {
        const COleDateTime value = COleDateTime::FromTm(tm);
        EXPECT_EQ(value.m_status, COleDateTime::invalid)
            << tm.tm_year + 1900 << "-" << tm.tm_mon + 1 << "-" << tm.tm_mday << " " << tm.tm_hour << ":"
            << tm.tm_min << ":" << tm.tm_sec;
    }
}

// Sets TZ for the lifetime of the object.
class CTimeZone {
public:
    // Keeps any previous TZ so the destructor can restore it; tzset makes the C library reread TZ
    // at once, or local conversions could keep the old zone.
    explicit CTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Restores TZ, or removes it if it was unset before, so later tests see the process's own
    // zone.
    ~CTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Copies are deleted because two owners would each restore TZ in their destructors.
    CTimeZone(const CTimeZone&) = delete;
    CTimeZone& operator=(const CTimeZone&) = delete;

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> m_old;
};

TEST(OleDateTimeTest, FromTimeTIsLocalTime)
{
    {
        // With a zero offset, time_t 0 lands on day 25569, the Unix epoch, and 1796644805 s on the
        // known-date row with 12:00:05.
        const CTimeZone zone("UTC0");
        EXPECT_DOUBLE_EQ(COleDateTime::FromTimeT(0).m_dt, 25569.0);
        EXPECT_NEAR(COleDateTime::FromTimeT(1796644805).m_dt, 46363.50005787037, 1e-9);
    }
    // EST5 is five hours west of UTC, so time_t 0 reads as five hours before day 25569 in local
    // time.
    const CTimeZone zone("EST5");
    const COleDateTime value = COleDateTime::FromTimeT(0);
    ASSERT_TRUE(value.IsValid());
    EXPECT_NEAR(value.m_dt, 25569.0 - 5.0 / 24.0, 1e-9);
}

TEST(OleDateTimeTest, FormatUsesStrftimeAndIsEmptyWhenNotValid)
{
    const COleDateTime value = Valid(46363.50005787037);
    // %A gives the weekday name and %j the day of the year, both through strftime.
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S %A %j"), "2026-12-07 12:00:05 Monday 341");
    // A null format and one whose output overruns the internal buffer both give an empty string
    // instead of a partial one.
    EXPECT_EQ(value.Format(nullptr), "");
    EXPECT_EQ(value.Format(std::string(130, 'x').c_str()), "");  // does not fit the buffer

    COleDateTime other = value;
    other.m_status = COleDateTime::null;
    EXPECT_EQ(other.Format("%Y"), "");
    other.m_status = COleDateTime::invalid;
    EXPECT_EQ(other.Format("%Y"), "");
}

TEST(OleDateTimeTest, ElapsedMillisecondsRoundsToWholeSeconds)
{
    const double base = 46363.50005787037;  // 2026-12-07 12:00:05
    // Offsets are added as shares of a day; rounding is to whole seconds before scaling, so ±0.4 s
    // gives 0 and 59.6 s gives 60000; the result is 32-bit: 24 days, 2073600000 ms, still fits,
    // while 25 days, 2160000000 ms, minus 2^32 is -2134967296.
    const struct {
        double seconds;
        std::int32_t expected;
    } cases[] = {
        {0.0, 0},
        {0.4, 0},
        {-0.4, 0},
        {59.4, 59000},
        {59.6, 60000},
        {-59.4, -59000},
        {-59.6, -60000},  // clock set back
        {24.0 * 86400, 2073600000},
        {25.0 * 86400, -2134967296},  // 2160000000 wrapped to 32 bits
        {-25.0 * 86400, 2134967296},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedMilliseconds(Valid(base + c.seconds / 86400.0), Valid(base)), c.expected) << c.seconds;

    // Across the whole range: 312413759999 s, times 1000, wrapped.
    EXPECT_EQ(ElapsedMilliseconds(Valid(2958465.999988426), Valid(-657434.0)), 2133855256);
    // Before 1899-12-30 the span runs on the time line, not on the raw numbers.
    EXPECT_EQ(ElapsedMilliseconds(Valid(0.25), Valid(-1.25)), 86400000);
    // On the time line -1.25 is day -1 at 06:00 and 0.25 is day 0 at 06:00, one full day apart,
    // though the raw difference is 1.5; -1.75 is day -1 at 18:00, twelve hours after -1.25, though
    // the raw difference is -0.5.
    EXPECT_EQ(ElapsedMilliseconds(Valid(-1.75), Valid(-1.25)), 43200000);
    // A NaN end point gives 0 rather than an arbitrary number.
    EXPECT_EQ(ElapsedMilliseconds(Valid(std::nan("")), Valid(0.0)), 0);
}

// The second the system clock reads; time() may lag it by a tick at a second's turn.
std::time_t RealtimeSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Only whole seconds are returned; tv_nsec is dropped.
    return ts.tv_sec;
}

TEST(OleDateTimeTest, SystemClockFollowsAZoneSetWithinTheSameSecond)
{
    // The clock keeps the local time of the current second; a new zone must not wait
    // for the next second.
    const CSystemClock clock;
    // Both readings must fall in one realtime second, since Now() changes with the second; three
    // attempts are made before the test is skipped.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t first = RealtimeSeconds();
        double nUtc = 0, nShifted = 0;
        {
            const CTimeZone zone("UTC0");
            nUtc = clock.Now().m_dt;
        }
        {
            // POSIX TZ offsets count positive to the west, so -5 is east and the local day count
            // rises by 5/24.
            const CTimeZone zone("XST-5");  // five hours east of UTC
            nShifted = clock.Now().m_dt;
        }
        if (RealtimeSeconds() != first)
            continue;  // a second boundary fell in between; try again
        // The difference is in days; times 24 gives hours.
        EXPECT_NEAR((nShifted - nUtc) * 24.0, 5.0, 1e-6);
        return;
    }
    GTEST_SKIP() << "no attempt fell within one second";
}

TEST(OleDateTimeTest, SystemClockTurnsWithTheExactSecond)
{
    // Around a second's turn the clock must give the second the exact clock reads, never
    // the one before (the cheap coarse clock lags it) nor the one after.
    const CSystemClock clock;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Nanoseconds left to the next second; if more than 150 ms remain the test sleeps until about
    // 150 ms before the turn, so the loop below runs across it.
    const long nToTurnNs = 1'000'000'000L - ts.tv_nsec;
    if (nToTurnNs > 150'000'000L) {
        const timespec nap{0, nToTurnNs - 150'000'000L};
        nanosleep(&nap, nullptr);
    }
    // Reads until 50 ms past the turn, where the coarse clock still shows the old second.
    const std::time_t start = RealtimeSeconds();
    int nReads = 0;
    // The 50 million cap ends the loop if the turn is never seen; each pass reads the realtime
    // second before and after Now().
    for (bool bPast = false; !bPast && nReads < 50'000'000; ++nReads) {
        const std::time_t first = RealtimeSeconds();
        const COleDateTime now = clock.Now();
        clock_gettime(CLOCK_REALTIME, &ts);
        // Only when both reads show the same second is Now() pinned to that second; passes that
        // straddle the turn are not checked.
        if (first == ts.tv_sec) {
            ASSERT_EQ(now.m_dt, COleDateTime::FromTimeT(first).m_dt) << "read " << nReads;
        }
        // Stops once the realtime clock is at least 50 ms into a later second than the one at the
        // start.
        bPast = ts.tv_sec > start && ts.tv_nsec >= 50'000'000L;
    }
    // Confirms the loop crossed a turn rather than ending at the read cap.
    EXPECT_GT(RealtimeSeconds(), start);
}

TEST(OleDateTimeTest, SystemClockGivesLocalWholeSecondsAndAMonotonicTick)
{
    const CSystemClock clock;
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    // The realtime second is read before and after Now(), so Now() must equal the local conversion
    // of one of the seconds in between, which has no fraction of a second.
    const std::time_t first = RealtimeSeconds();
    const COleDateTime now = clock.Now();
    const std::time_t last = RealtimeSeconds();
    // TickMs is read between two CLOCK_MONOTONIC reads, so it must lie between them in
    // milliseconds.
    const std::uint64_t tick = clock.TickMs();
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);

    ASSERT_TRUE(now.IsValid());
    bool matched = false;
    for (std::time_t t = first; t <= last; ++t)
        matched = matched || COleDateTime::FromTimeT(t).m_dt == now.m_dt;
    EXPECT_TRUE(matched);

    // Converts to milliseconds, dropping the sub-millisecond rest: 3 s and 2500000 ns give 3002.
    const auto ms = [](const timespec& ts) {
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    };
    EXPECT_GE(tick, ms(before));
    EXPECT_LE(tick, ms(after));
}

}  // namespace
