// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>

#include "alerts/FieldCodes.h"

class CAlertSubject;

// The field codes of alert texts, expanded against one monitor:
//   %h host, %H description, %P port as typed, %p port number, %S "OK"/"KO" and
//   %s "1"/"0" for not in alert / in alert, %e last error code, %E its text,
//   %d %t local date and time, %D %T the same in UTC, %c computer name, %u user name.
class CExecutionFilter final : public CFieldCodes {
public:
    // tNow: the moment the time codes show.
    explicit CExecutionFilter(const CAlertSubject* pContext, std::time_t tNow = std::time(nullptr))
        : m_pContext(pContext), m_tNow(tNow)
    {
    }

    bool ExpandCode(char c, std::string& out) const override;

    const CAlertSubject* m_pContext;

private:
    std::time_t m_tNow;
};
