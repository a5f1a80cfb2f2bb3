// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/TickleHost.h"

class CMonitoringContext;

// The pilot-server check: a probe that stays (it is closed, not deleted, when done)
// and whose result is the connection state.
class CSentinelSock final : public CTickleHost {
public:
    explicit CSentinelSock(CMonitoringContext& context);
    // Up when the pilot answered; a cancelled or failed check counts as down.
    void OnResult(int nCode) override;

private:
    CMonitoringContext& m_context;
};
