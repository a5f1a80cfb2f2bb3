// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "alerts/AlertAction.h"

class CAlertServices;
class CAlertSubject;

// The sound alert action: plays its file once or in a loop.
class CSoundEvent : public CAlertAction {
public:
    int ReservedStringCount() const override { return 1; }
    // Plays m_strFile, its field codes expanded for the alert-settings monitor context;
    // 0 when the player took it, else a system error code.
    int Play(CAlertServices& services, const CAlertSubject& context) const;
    // The Test button: plays whatever the flags say; on a refusal fills strError with
    // "Error #%1: %2." and returns false.
    bool Test(CAlertServices& services, const CAlertSubject& context, std::string& strError) const;
};
