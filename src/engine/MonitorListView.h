// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CServer;

// The monitor list as the check cycle sees it: a monitor's row is refreshed after
// every result and reset.
class CMonitorListView {
public:
    virtual ~CMonitorListView() = default;
    virtual void UpdateMonitorRow(CServer* pServer) = 0;
};
