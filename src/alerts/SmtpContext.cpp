// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SmtpContext.h"

#include <vector>

#include "alerts/Smtp.h"
#include "platform/MessageFormat.h"

CSmtpContext::~CSmtpContext()
{
    m_ppSink = nullptr;
    m_fnLog = nullptr;  // ending the dialogues is no outcome
    // Each one removes itself from the set as it goes.
    const std::vector<CSMTP*> running(m_dialogues.begin(), m_dialogues.end());
    for (CSMTP* p : running)
        p->Cancel();
}

void CSmtpContext::ReportOutcome(const CSMTP& dialogue, std::int32_t nKind, const std::string* pErrorText) const
{
    if (!m_fnLog)
        return;
    if (nKind == NOTIFY_ERROR) {
        std::string strError;
        if (pErrorText)
            strError = *pErrorText;  // says more than the code (a TLS failure's reason)
        else
            CZAsyncSocket::FormatError(dialogue.GetLastError(), strError);
        m_fnLog(FormatInserts("E-mail error: %1", {strError}));
    } else if (nKind == NOTIFY_DONE && dialogue.GetLastError() == 0) {
        std::string reply = dialogue.GetErrorReply();
        while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
            reply.pop_back();
        m_fnLog(reply.empty() ? std::string("E-mail sent.") : FormatInserts("E-mail error: %1", {reply}));
    }
}
