// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SmtpContext.h"

#include <vector>

#include "alerts/Smtp.h"
#include "platform/MessageFormat.h"

CSmtpContext::~CSmtpContext()
{
    // Both are cleared before the dialogues are cancelled, so nothing they report while ending
    // reaches the sink or the log.
    m_ppSink = nullptr;
    m_fnLog = nullptr;  // ending the dialogues is no outcome
    // Each one removes itself from the set as it goes.
    const std::vector<CSMTP*> running(m_dialogues.begin(), m_dialogues.end());
    for (CSMTP* p : running)
        p->Cancel();
}

void CSmtpContext::ReportOutcome(const CSMTP& dialogue, std::int32_t nKind, const std::string* pErrorText) const
{
    if (std::string strLine; m_fnLog && OutcomeText(dialogue, nKind, pErrorText, strLine))
        m_fnLog(strLine);
}

bool CSmtpContext::OutcomeText(const CSMTP& dialogue, std::int32_t nKind, const std::string* pErrorText,
                               std::string& strOut)
{
    if (nKind == NOTIFY_ERROR) {
        std::string strError;
        if (pErrorText)
            strError = *pErrorText;  // says more than the code (a TLS failure's reason)
        else
            CZAsyncSocket::FormatError(dialogue.GetLastError(), strError);
        strOut = FormatInserts("E-mail error: %1", {strError});
        return true;
    }
    // Any kind other than error or done yields no line, and so does a done whose socket error is
    // set.
    if (nKind != NOTIFY_DONE || dialogue.GetLastError() != 0)
        return false;
    std::string reply = dialogue.GetErrorReply();
    // Trailing CR and LF are stripped, so "550 No such user\r\n" is logged as "E-mail error: 550
    // No such user"; an empty reply means no refusal, hence "E-mail sent.".
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.pop_back();
    strOut = reply.empty() ? std::string("E-mail sent.") : FormatInserts("E-mail error: %1", {reply});
    return true;
}
