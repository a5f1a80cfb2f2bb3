// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "engine/TickleHost.h"

class CMonitoringContext;
class CServer;

// The check of one monitor: an auto-delete probe whose result moves the monitor's
// counters. It clears the monitor's m_pStatus when it goes.
class CServerStatus final : public CTickleHost {
public:
    CServerStatus(CMonitoringContext& context, CServer& owner, bool bManual);
    ~CServerStatus() override;

    // A tick starts a check of every due monitor, and the checks end a few milliseconds
    // later: their blocks are kept on a list of the thread's for the next ones, which
    // the allocator would otherwise sort through its bins each time.
    static void* operator new(std::size_t nSize);
    static void operator delete(void* pBlock);

    void OnResult(int nCode) override;

    CServer& GetOwner() const { return m_owner; }
    // Non-zero when any request for this check came from a user command.
    std::int32_t m_bManual;

private:
    CMonitoringContext& m_context;
    CServer& m_owner;
};
