// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/Email.h"

#include "alerts/ExecutionFilter.h"
#include "alerts/Smtp.h"
#include "platform/MessageFormat.h"

namespace {
// An expansion may be this many characters longer than its text.
constexpr std::size_t kExpansionRoom = 260;

std::string ExpandFor(const CExecutionFilter& filter, const std::string& text)
{
    // The capacity is the text's own UTF-16 length plus 260, so a 10-unit subject can grow to at
    // most 270 units before Expand cuts it and drops whatever codes lie past that.
    return filter.Expand(text, CFieldCodes::Utf16Length(text) + kExpansionRoom);
}
}  // namespace

bool CEmail::Send(CSmtpContext& context, const CAlertSubject& m, std::function<void(const std::string& strOutcome)> fnOutcome)
{
    // One filter serves all four texts, so every time code shows the same moment, the one taken
    // when the filter is built.
    const CExecutionFilter filter(&m);
    CSMTP::SendMail(context, &m_pSmtp, m_strServer, ExpandFor(filter, m_strFrom), ExpandFor(filter, m_strTo),
                    ExpandFor(filter, m_strSubject), ExpandFor(filter, m_strBody), (m_dwFlags & EMAIL_AUTH) != 0,
                    m_strUser, m_strPassword, GetSecurity(), std::move(fnOutcome));
    // The result of SendMail is discarded, which is why Send returns true whatever happens.
    return true;
}

std::string CEmail::GetPreviewText(const CAlertSubject& m) const
{
    const CExecutionFilter filter(&m);
    return Sprintf("FROM: %s\nTO: %s\nSUBJECT: %s\nMESSAGE: \n%s", ExpandFor(filter, m_strFrom).c_str(),
                   ExpandFor(filter, m_strTo).c_str(), ExpandFor(filter, m_strSubject).c_str(),
                   ExpandFor(filter, m_strBody).c_str());
}
