// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "alerts/EmailSecurity.h"

class CArchive;
class CAlertSubject;
class CSMTP;
class CSmtpContext;

enum : std::uint32_t {
    EMAIL_AUTH = 0x00000200,  // the server requires authentication
    // The security choice, in two bits that files written before it leave clear (None).
    EMAIL_STARTTLS = 0x00000400,
    EMAIL_TLS = 0x00000800,
};

// The e-mail alert settings: one object, the preferences' m_email. The texts may
// hold field codes; the password is kept as plain text.
class CEmail {
public:
    CEmail();
    virtual ~CEmail() = default;
    CEmail(const CEmail&) = delete;
    CEmail& operator=(const CEmail&) = delete;

    // The default subject and body (string table texts 2051 and 2052).
    void SetDefaultTexts();
    void Serialize(CArchive& ar);

    // Hands the message for monitor m to a new mail dialogue: sender, recipients,
    // subject and body expanded for m, the server, login and password as they are.
    // The outcome is reported when the dialogue ends (also to fnOutcome when given, as
    // the log line says it). Always true.
    bool Send(CSmtpContext& context, const CAlertSubject& m,
              std::function<void(const std::string& strOutcome)> fnOutcome = {});
    // The message for m as the preview shows it, expanded as Send would send it.
    std::string GetPreviewText(const CAlertSubject& m) const;

    // Both bits set (no program writes that) counts as the stricter TLS.
    EEmailSecurity GetSecurity() const;
    void SetSecurity(EEmailSecurity eSecurity);

    CSMTP* m_pSmtp = nullptr;  // the dialogue started last; not stored
    std::string m_strName;     // not used; stored
    std::uint32_t m_dwFlags = 0;
    std::string m_strReserved;  // not used; stored
    std::string m_strServer;    // host, or host:port
    std::string m_strFrom;
    std::string m_strTo;  // addresses separated by ';'
    std::string m_strSubject;
    std::string m_strBody;
    std::string m_strUser;
    std::string m_strPassword;
};
