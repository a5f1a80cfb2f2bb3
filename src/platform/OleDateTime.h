// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// A local wall-clock time as days since 1899-12-30 (the fraction is the time of day),
// with a status, as monitors store their times.
struct COleDateTime {
    enum Status : std::int32_t { valid = 0, invalid = 1, null = 2 };

    double m_dt = 0.0;
    std::int32_t m_status = null;

    bool IsValid() const { return m_status == valid; }

    // Broken-down local time to a date-time. The status is invalid when the fields are
    // out of range or when converting back does not give the same year, month, day,
    // hour, minute and second.
    static COleDateTime FromTm(const std::tm& tm);
    // Seconds since the epoch, as local time.
    static COleDateTime FromTimeT(std::time_t t);

    // Back to broken-down time, rounded to the nearest second; false when not valid
    // or out of range.
    bool GetAsTm(std::tm& out) const;

    // strftime with the current locale; empty when the value is not valid.
    std::string Format(const char* pattern) const;
};

// Elapsed time between two date-times in milliseconds, rounded to whole seconds the
// way the scheduler has always done it: the span in days plus (or, when negative,
// minus) half a second, times 86400, truncated, times 1000, truncated to 32 bits.
std::int32_t ElapsedMilliseconds(const COleDateTime& now, const COleDateTime& then);
