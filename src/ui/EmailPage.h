// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>

#include "alerts/EmailSecurity.h"
#include "ui/PageError.h"

class CAppPrefs;
class CEmail;

// The "E-mail Alerts Setup" page of the monitor property sheet without its toolkit:
// the program's one set of e-mail settings, as typed, with their rules.
class CEmailPage {
public:
    enum : unsigned {
        IDC_AUTH = 3209,
        IDC_TEST = 3211,
        IDC_PREVIEW = 3212,
        IDC_FROM = 3213,
        IDC_TO = 3214,
        IDC_SUBJECT = 3215,
        IDC_BODY = 3216,
        IDC_SERVER = 3218,
        IDC_USER = 3219,
        IDC_PASSWORD = 3220,
        IDC_DEFAULTS = 3221,
        IDC_SECURITY = 3222,
    };

    static CEmailPage FromEmail(const CEmail& email);

    // The first rule that fails, in the order of the page's controls.
    std::optional<CPageError> Validate() const;
    // Stores the values (after Validate passed); the other flag bits stay.
    void Save(CEmail& email, CAppPrefs& prefs) const;
    // "Use Defaults": the default subject and body, nothing else.
    void UseDefaults();
    // User and password can be typed only while authentication is asked for.
    bool IsLoginEnabled() const { return m_bAuth; }

    // "host" or "host:port": no "/", and after a ":" one or more digits only.
    static bool IsValidServer(const std::string& server);
    // The body as an editor shows it (lines end in LF) and as it is stored (CR LF).
    static std::string BodyForEditor(const std::string& body);
    static std::string BodyFromEditor(const std::string& text);

    std::string m_strFrom;
    std::string m_strTo;
    std::string m_strSubject;
    std::string m_strBody;  // lines end in CR LF, as stored
    std::string m_strServer;
    EEmailSecurity m_eSecurity = EEmailSecurity::kNone;
    bool m_bAuth = false;
    std::string m_strUser;
    std::string m_strPassword;
};
