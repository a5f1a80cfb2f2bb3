// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "alerts/AlertAction.h"

class CAlertServices;
class CServer;

// The sound alert action: plays its file once or in a loop.
class CSoundEvent : public CAlertAction {
public:
    // Plays m_strFile for the alert-settings monitor context; 0 when the player took
    // it, else an error code.
    int Play(CAlertServices& services, const CServer& context) const;
};
