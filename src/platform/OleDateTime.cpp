// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OleDateTime.h"

#include <cmath>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Day numbers of 0100-01-01 and 9999-12-31, the range the date-time type accepts.
constexpr std::int64_t kMinDay = -657434;
constexpr std::int64_t kMaxDay = 2958465;
// 1970-01-01 as a day number since 1899-12-30.
constexpr std::int64_t kUnixEpochDay = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Date-time values count the day before 1899-12-30 negatively while the time of day
// stays a positive fraction (-1.25 is 1899-12-29 06:00). Spans are taken on the
// continuous time line instead.
double ToLinear(double dt)
{
    if (dt >= 0.0)
        return dt;
    const double day = std::ceil(dt);
    return day - (dt - day);
}

}  // namespace

COleDateTime COleDateTime::FromTm(const std::tm& tm)
{
    COleDateTime result;
    result.m_status = invalid;

    const std::int64_t year = static_cast<std::int64_t>(tm.tm_year) + 1900;
    const std::int64_t month = static_cast<std::int64_t>(tm.tm_mon) + 1;
    if (year < 100 || year > 9999 || month < 1 || month > 12)
        return result;

    // Out-of-range fields are carried over (31 April becomes 1 May), so that the
    // comparison below rejects them.
    const std::int64_t total = (DaysFromCivil(year, month, 1) + kUnixEpochDay + tm.tm_mday - 1) *
                                   kSecondsPerDay +
                               static_cast<std::int64_t>(tm.tm_hour) * 3600 +
                               static_cast<std::int64_t>(tm.tm_min) * 60 + tm.tm_sec;
    std::int64_t day = total / kSecondsPerDay;
    std::int64_t second = total % kSecondsPerDay;
    if (second < 0) {
        second += kSecondsPerDay;
        --day;
    }
    if (day < kMinDay || day > kMaxDay)
        return result;

    const double fraction = static_cast<double>(second) / kSecondsPerDay;
    COleDateTime candidate;
    candidate.m_dt = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    candidate.m_status = valid;

    std::tm back{};
    if (!candidate.GetAsTm(back) || back.tm_year != tm.tm_year || back.tm_mon != tm.tm_mon ||
        back.tm_mday != tm.tm_mday || back.tm_hour != tm.tm_hour || back.tm_min != tm.tm_min ||
        back.tm_sec != tm.tm_sec)
        return result;
    return candidate;
}

COleDateTime COleDateTime::FromTimeT(std::time_t t)
{
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        COleDateTime result;
        result.m_status = invalid;
        return result;
    }
    return FromTm(tm);
}

bool COleDateTime::GetAsTm(std::tm& out) const
{
    if (m_status != valid)
        return false;
    // Written so that NaN fails too.
    if (!(m_dt > static_cast<double>(kMinDay - 1) && m_dt < static_cast<double>(kMaxDay + 1)))
        return false;

    const double whole = std::trunc(m_dt);
    const double fraction = std::fabs(m_dt - whole);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t second = std::llround(fraction * kSecondsPerDay);
    if (second >= kSecondsPerDay) {
        // Rounded up to midnight: the next calendar day, whatever the sign.
        second -= kSecondsPerDay;
        ++day;
    }
    if (day > kMaxDay)
        return false;

    std::int64_t y = 0;
    std::int64_t m = 0;
    std::int64_t d = 0;
    const std::int64_t unixDay = day - kUnixEpochDay;
    CivilFromDays(unixDay, y, m, d);

    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(m - 1);
    tm.tm_mday = static_cast<int>(d);
    tm.tm_hour = static_cast<int>(second / 3600);
    tm.tm_min = static_cast<int>(second / 60 % 60);
    tm.tm_sec = static_cast<int>(second % 60);
    tm.tm_wday = static_cast<int>(((unixDay % 7 + 7) % 7 + 4) % 7);  // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(unixDay - DaysFromCivil(y, 1, 1));
    tm.tm_isdst = -1;
    out = tm;
    return true;
}

std::string COleDateTime::Format(const char* pattern) const
{
    std::tm tm{};
    if (pattern == nullptr || !GetAsTm(tm))
        return {};
    char buffer[128];
    const std::size_t length = std::strftime(buffer, sizeof(buffer), pattern, &tm);
    return std::string(buffer, length);
}

std::int32_t ElapsedMilliseconds(const COleDateTime& now, const COleDateTime& then)
{
    constexpr double kHalfSecond = 0.5 / 86400.0;
    const double span = ToLinear(now.m_dt) - ToLinear(then.m_dt);
    const double seconds = std::trunc((span + (span > 0.0 ? kHalfSecond : -kHalfSecond)) * 86400.0);
    if (std::isnan(seconds))
        return 0;
    // Valid date-times are at most about 3e11 s apart; anything beyond 2^53 s is
    // clamped so that the conversions below stay defined.
    constexpr double kLimit = 9007199254740992.0;
    const double clamped = seconds > kLimit ? kLimit : (seconds < -kLimit ? -kLimit : seconds);
    const auto whole = static_cast<std::int64_t>(clamped);
    const auto milliseconds = static_cast<std::uint64_t>(whole) * 1000u;  // wraps, never overflows
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}
