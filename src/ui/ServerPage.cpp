// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ServerPage.h"

#include <strings.h>

#include <cstdlib>

#include "engine/Server.h"
#include "platform/LineText.h"
#include "platform/MessageFormat.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/FieldRules.h"

namespace {
constexpr unsigned kInvalidHost = 1186;
constexpr unsigned kEnterIntegerBetween = 61713;

using FieldRules::IntegerIn;
using FieldRules::MaxLength;

// A case-insensitive match against the combo box entries, so "80 HTTP" counts as the list's "80
// http"; the loop relies on kPortList ending in nullptr.
bool IsListEntry(const std::string& text)
{
    for (const char* const* p = CServerPage::kPortList; *p; ++p)
        if (strcasecmp(text.c_str(), *p) == 0)
            return true;
    return false;
}
}  // namespace

// The final nullptr ends the list for IsListEntry.
const char* const CServerPage::kPortList[] = {
    "7 echo",     "21 ftp",    "23 telnet", "25 smtp",   "37 time",         "43 nicname",  "53 domain",
    "70 gopher",  "79 finger", "80 http",   "109 pop2",  "110 pop3",        "143 imap",    "194 irc",
    "220 imap3",  "443 https", "444 snpp",  "465 smtps", "531 conference",  "990 ftps",    "992 telnets",
    "993 imaps",  "994 ircs",  "995 pop3s", "1080 socks", "1433 ms-sql-s", nullptr,
};

CServerPage CServerPage::FromServer(const CServer& server)
{
    CServerPage page;
    page.m_strHost = server.m_strHost;
    page.m_bPing = (server.m_dwFlags & SRV_PING) != 0;
    page.m_strPort = server.m_strPort;
    page.m_strDescription = server.m_strDescription;
    // The stored frequency is in milliseconds and the page shows whole minutes, so 300000 loads as
    // "5".
    page.m_strFrequency = std::to_string(static_cast<std::uint32_t>(server.m_nFrequency) / 60000u);
    page.m_strRttTimeout = std::to_string(server.m_nRttTimeout);
    page.m_strAlertAfter = std::to_string(server.m_nAlertAfter);
    return page;
}

// Checks run in control order and return the first failure: the host's characters, the lengths of
// host and port, the port range, the description's length, then the three numbers.
std::optional<CServerPage::CError> CServerPage::Validate() const
{
    // A control character (a line break, a tab, an escape) names no host, and would
    // reach the log and the terminal with the host.
    if (m_strHost.find_first_of(":/") != std::string::npos || HasControlCharacter(m_strHost))
        return CError{IDC_HOST, LoadString(kInvalidHost)};
    if (auto e = MaxLength(IDC_HOST, m_strHost, 64))
        return e;
    if (auto e = MaxLength(IDC_PORT, m_strPort, 24))
        return e;
    // The port range is checked only for a monitor that does not ping and has a port; a ping
    // monitor or an empty port skips it.
    if (!m_bPing && !m_strPort.empty()) {
        const int nPort = CServer::PortNumber(m_strPort);
        if (nPort < 1 || nPort > 65535)
            return CError{IDC_PORT, FormatInserts(LoadString(kEnterIntegerBetween), {"1", "65535"})};
    }
    if (auto e = MaxLength(IDC_DESCRIPTION, m_strDescription, 64))
        return e;
    // n only receives each parsed value, and Save parses the texts again.
    long n = 0;
    if (auto e = IntegerIn(IDC_FREQUENCY, m_strFrequency, 1, 1440, n))
        return e;
    if (auto e = IntegerIn(IDC_RTT_TIMEOUT, m_strRttTimeout, 0, 1000, n))
        return e;
    if (auto e = IntegerIn(IDC_ALERT_AFTER, m_strAlertAfter, 1, 256, n))
        return e;
    return std::nullopt;
}

void CServerPage::Save(CServer& server, CAppPrefs& prefs) const
{
    bool bChanged = false;
    // The description is always copied, and a change to it alone does not reset the monitor.
    server.m_strDescription = m_strDescription;
    if (m_strHost != server.m_strHost) {
        server.m_strHost = m_strHost;
        bChanged = true;
    }
    if (m_bPing != ((server.m_dwFlags & SRV_PING) != 0)) {
        server.m_dwFlags ^= SRV_PING;
        bChanged = true;
    }
    if (m_strPort != server.m_strPort) {
        std::string port = m_strPort;
        // A port typed by hand is stored with one trailing blank, as it always was.
        if ((port.empty() || port.back() != ' ') && !IsListEntry(port))
            port += ' ';
        server.m_strPort = port;
        bChanged = true;
    }
    // Minutes are turned back into milliseconds; the validated maximum of 1440 gives 86,400,000,
    // which fits in int32.
    server.m_nFrequency = static_cast<std::int32_t>(std::strtol(m_strFrequency.c_str(), nullptr, 10) * 60000);
    server.m_nRttTimeout = static_cast<std::int32_t>(std::strtol(m_strRttTimeout.c_str(), nullptr, 10));
    server.m_nAlertAfter = static_cast<std::int32_t>(std::strtol(m_strAlertAfter.c_str(), nullptr, 10));
    // The preferences are marked modified on every save, whether or not anything changed.
    prefs.m_bModified = 1;
    if (bChanged)
        server.Reset(prefs, true);
}
