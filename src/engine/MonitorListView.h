// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>

class CServer;

// What the list view last showed of a monitor: its status image and, for each of the
// two counter cells, the values the text was made from (two counts, and the time shown
// after them while the first is not 0). The monitor keeps it, so a result that changes
// nothing shown is told without a look at the view's rows.
struct CMonitorShown {
    struct CCounters {
        std::int32_t nCount = 0;
        std::int32_t nOf = 0;
        bool bStamped = false;
        double dtStamp = 0.0;
        bool operator==(const CCounters&) const = default;
    };
    int nImage = 0;  // 0 OK, 1 failing, 2 in alert
    std::array<CCounters, 2> counters;
};

// The monitor list as the check cycle sees it: a monitor's row is refreshed after
// every result and reset.
class CMonitorListView {
public:
    virtual ~CMonitorListView() = default;
    virtual void UpdateMonitorRow(CServer* pServer) = 0;
};
