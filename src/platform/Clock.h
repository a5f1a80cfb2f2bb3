// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "platform/OleDateTime.h"

// Where the program reads the time: local wall time and a monotonic millisecond tick.
// Tests put their own in its place.
class CClock {
public:
    virtual ~CClock() = default;
    virtual COleDateTime Now() const = 0;
    virtual std::uint64_t TickMs() const = 0;
};

class CSystemClock final : public CClock {
public:
    COleDateTime Now() const override;
    std::uint64_t TickMs() const override;
};
