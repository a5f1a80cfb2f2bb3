// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SmtpContext.h"

#include <vector>

#include "alerts/Smtp.h"

CSmtpContext::~CSmtpContext()
{
    m_ppSink = nullptr;
    // Each one removes itself from the set as it goes.
    const std::vector<CSMTP*> running(m_dialogues.begin(), m_dialogues.end());
    for (CSMTP* p : running)
        p->Cancel();
}
