// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>

#include "platform/Clock.h"

// A clock that moves only when the test moves it.
class CManualClock final : public CClock {
public:
    CManualClock()
    {
        // The constructor starts every test at the same fixed local calendar time, so results
        // never depend on the real clock.
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 7;
        tm.tm_hour = 12;
        m_now = COleDateTime::FromTm(tm);
    }
    COleDateTime Now() const override { return m_now; }
    std::uint64_t TickMs() const override { return m_nTick; }

    void AdvanceSeconds(double seconds)
    {
        // m_dt counts days, so seconds are divided by 86400; for example 43200 seconds adds 0.5.
        m_now.m_dt += seconds / 86400.0;
        // The tick moves with the date, and fractional milliseconds are dropped: 1.5005 seconds
        // adds 1500.
        m_nTick += static_cast<std::uint64_t>(seconds * 1000);
    }
    // Moves only the tick and leaves Now unchanged.
    void AdvanceTick(std::uint64_t ms) { m_nTick += ms; }

    COleDateTime m_now;
    std::uint64_t m_nTick = 1000000;
};
