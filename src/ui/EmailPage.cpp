// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EmailPage.h"

#include "alerts/Email.h"
#include "platform/LineText.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/FieldRules.h"

namespace {
constexpr unsigned kInvalidServer = 1187;
constexpr unsigned kDefaultSubject = 2051;
constexpr unsigned kDefaultBody = 2052;
}  // namespace

CEmailPage CEmailPage::FromEmail(const CEmail& email)
{
    CEmailPage page;
    page.m_strFrom = email.m_strFrom;
    page.m_strTo = email.m_strTo;
    page.m_strSubject = email.m_strSubject;
    page.m_strBody = email.m_strBody;
    page.m_strServer = email.m_strServer;
    page.m_eSecurity = email.GetSecurity();
    // Only the authentication bit is read into the page, and Save puts back only that bit.
    page.m_bAuth = (email.m_dwFlags & EMAIL_AUTH) != 0;
    page.m_strUser = email.m_strUser;
    page.m_strPassword = email.m_strPassword;
    return page;
}

bool CEmailPage::IsValidServer(const std::string& server)
{
    // A control character names no server, and would reach the log with it.
    if (server.find('/') != std::string::npos || HasControlCharacter(server))
        return false;
    const std::size_t colon = server.find(':');
    // The text is split at its first colon. "smtp.host:587" and "smtp.host" pass, while
    // "smtp.host:", "smtp.host:2a" and "a:1:2" fail.
    if (colon == std::string::npos)
        return true;
    const std::string port = server.substr(colon + 1);
    return !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<CPageError> CEmailPage::Validate() const
{
    struct CLimit {
        unsigned nControl;
        // This is a member pointer, so one loop can read each field through its table entry.
        std::string CEmailPage::*pField;
        std::size_t nMax;
    };
    // In the order of the page's controls; the server's form is checked before its length.
    static const CLimit kBeforeServer[] = {{IDC_FROM, &CEmailPage::m_strFrom, 64},
                                           {IDC_TO, &CEmailPage::m_strTo, 64},
                                           {IDC_SUBJECT, &CEmailPage::m_strSubject, 128},
                                           {IDC_BODY, &CEmailPage::m_strBody, 255}};
    static const CLimit kFromServer[] = {{IDC_SERVER, &CEmailPage::m_strServer, 64},
                                         {IDC_USER, &CEmailPage::m_strUser, 64},
                                         {IDC_PASSWORD, &CEmailPage::m_strPassword, 64}};
    // Lengths are counted in characters, and the first field over its limit is reported.
    for (const CLimit& limit : kBeforeServer)
        if (auto e = FieldRules::MaxLength(limit.nControl, this->*limit.pField, limit.nMax))
            return e;
    // The form comes first, so a 70-character server that holds "/" reports an invalid server
    // rather than being too long.
    if (!IsValidServer(m_strServer))
        return CPageError{IDC_SERVER, LoadString(kInvalidServer)};
    for (const CLimit& limit : kFromServer)
        if (auto e = FieldRules::MaxLength(limit.nControl, this->*limit.pField, limit.nMax))
            return e;
    return std::nullopt;
}

void CEmailPage::Save(CEmail& email, CAppPrefs& prefs) const
{
    email.m_strFrom = m_strFrom;
    email.m_strTo = m_strTo;
    email.m_strSubject = m_strSubject;
    email.m_strBody = m_strBody;
    email.m_strServer = m_strServer;
    email.SetSecurity(m_eSecurity);
    // Only the authentication bit changes; the other flag bits are kept.
    email.m_dwFlags = m_bAuth ? (email.m_dwFlags | EMAIL_AUTH) : (email.m_dwFlags & ~EMAIL_AUTH);
    email.m_strUser = m_strUser;
    email.m_strPassword = m_strPassword;
    prefs.m_bModified = 1;
}

void CEmailPage::UseDefaults()
{
    // Only the subject and body are replaced; the other fields keep what was typed.
    m_strSubject = LoadString(kDefaultSubject);
    m_strBody = LoadString(kDefaultBody);
}

std::string CEmailPage::BodyForEditor(const std::string& body)
{
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A CR is dropped only when an LF follows, so "a\r\nb\r" becomes "a\nb\r" and a lone CR
        // stays.
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
            continue;  // the LF follows
        out += body[i];
    }
    return out;
}

std::string CEmailPage::BodyFromEditor(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR goes before each LF not already preceded by one, so "a\nb\r\n" becomes
        // "a\r\nb\r\n"; an editor's text thus returns to the stored form.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}
