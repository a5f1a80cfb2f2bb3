// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EmailCommand.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "alerts/Email.h"
#include "alerts/SmtpContext.h"
#include "app/CommandLine.h"
#include "engine/Server.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "settings/AppPrefs.h"
#include "ui/EmailPage.h"

namespace {
using CUsageError = CCommandLine::CUsageError;

// Ties each security choice to the word --security accepts and the text Show prints.
struct CSecurityName {
    EEmailSecurity eSecurity;
    const char* pszOption;
    const char* pszShown;
};
// Searched both ways: Show maps a value to pszShown, Set maps an option word to a value.
constexpr CSecurityName kSecurityNames[] = {
    {EEmailSecurity::kNone, "none", "None"},
    {EEmailSecurity::kStartTls, "starttls", "STARTTLS"},
    {EEmailSecurity::kTls, "tls", "TLS"},
};

void Show(const CEmail& email, std::FILE* pOut)
{
    // Stays empty if the stored security matches no entry of the table.
    const char* pszSecurity = "";
    for (const CSecurityName& name : kSecurityNames)
        if (name.eSecurity == email.GetSecurity())
            pszSecurity = name.pszShown;
    std::fprintf(pOut, "Server:         %s\n", email.m_strServer.c_str());
    std::fprintf(pOut, "Security:       %s\n", pszSecurity);
    std::fprintf(pOut, "From:           %s\n", email.m_strFrom.c_str());
    std::fprintf(pOut, "To:             %s\n", email.m_strTo.c_str());
    std::fprintf(pOut, "Subject:        %s\n", email.m_strSubject.c_str());
    std::fprintf(pOut, "Body:");
    // One line of the body per line of output, below each other.
    std::size_t nStart = 0;
    // "Body:" is 5 characters, so this first indent of 11 spaces and the later ones of 16 put
    // every body line at column 16, like the other values.
    const char* pszIndent = "           ";
    for (;;) {
        // A body without '\n', or an empty one, prints a single line; a trailing '\n' produces a
        // final empty line.
        std::size_t nEnd = email.m_strBody.find('\n', nStart);
        std::string line = email.m_strBody.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        // The body is kept with CR LF line ends, so the '\r' before each split point is dropped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::fprintf(pOut, "%s%s\n", pszIndent, line.c_str());
        pszIndent = "                ";
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
    std::fprintf(pOut, "Authentication: %s\n", (email.m_dwFlags & EMAIL_AUTH) ? "on" : "off");
    std::fprintf(pOut, "User:           %s\n", email.m_strUser.c_str());
    // Only whether a password is set is shown, never its text.
    std::fprintf(pOut, "Password:       %s\n", email.m_strPassword.empty() ? "" : "***");
}

// One line from standard input, without its line end.
std::string ReadPassword(std::FILE* pIn)
{
    std::string line;
    // Reads up to the first '\n' or the end of input; empty input gives an empty password.
    for (int c; (c = std::fgetc(pIn)) != EOF && c != '\n';)
        line += static_cast<char>(c);
    // Input with CR LF line ends gives the same password as input with LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The E-mail page's values as the command line edits them, stored only when every rule of
// the page passes.
void Set(CAppPrefs& prefs, const std::vector<std::string>& args, std::FILE* pIn)
{
    // args holds "email", "set" and at least one option.
    if (args.size() < 3)
        throw CUsageError{"email set needs at least one option"};
    // Starts from the stored settings, so options that are not given keep their current values.
    CEmailPage page = CEmailPage::FromEmail(prefs.m_email);
    // Each plain text option maps to the page member it sets; a repeated option keeps its last
    // value.
    const std::pair<const char*, std::string CEmailPage::*> texts[] = {
        {"--from", &CEmailPage::m_strFrom},     {"--to", &CEmailPage::m_strTo},
        {"--subject", &CEmailPage::m_strSubject}, {"--server", &CEmailPage::m_strServer},
        {"--user", &CEmailPage::m_strUser},
    };
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw CUsageError{option + " needs a value"};
            return args[++i];
        };
        // Matched by the exact word, so "--from=x" is an unknown option.
        const auto* text =
            std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) { return option == t.first; });
        if (text != std::end(texts)) {
            page.*(text->second) = value();
        } else if (option == "--body") {
            page.m_strBody = CEmailPage::BodyFromEditor(value());  // stored with CR LF, as the page does
        } else if (option == "--security") {
            const std::string& choice = value();
            const auto* found = std::find_if(std::begin(kSecurityNames), std::end(kSecurityNames),
                                             [&](const CSecurityName& n) { return choice == n.pszOption; });
            if (found == std::end(kSecurityNames))
                throw CUsageError{"--security needs none, starttls or tls"};
            page.m_eSecurity = found->eSecurity;
        } else if (option == "--auth") {
            const std::string& choice = value();
            if (choice != "on" && choice != "off")
                throw CUsageError{"--auth needs on or off"};
            page.m_bAuth = choice == "on";
        } else if (option == "--password-stdin") {
            // Takes no value on the command line; each use reads one more line from pIn.
            page.m_strPassword = ReadPassword(pIn);
        } else if (option == "--password") {
            // Refused so that the password text is never taken from the argument list.
            throw CUsageError{"the password is read from standard input: use --password-stdin"};
        } else {
            throw CUsageError{"unknown option '" + option + "'"};
        }
    }
    // Validated only after every option is applied, so rules across fields see the final
    // combination; a failure throws before Save and nothing is stored.
    if (auto error = page.Validate())
        throw CUsageError{error->strMessage};
    page.Save(prefs.m_email, prefs);
}

int Test(CAppPrefs& prefs, const std::vector<std::string>& args, std::FILE* pOut, std::FILE* pErr)
{
    // args holds "email", "test" and at most a monitor number.
    if (args.size() > 3)
        throw CUsageError{"email test takes at most the number of a monitor"};
    const std::size_t nCount = prefs.m_listServers.GetCount();
    CServer none;
    const CServer* pMonitor = &none;  // without monitors the field codes expand to nothing
    if (args.size() == 3) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(args[2].c_str(), &end, 10);
        // Same rule as monitor numbers elsewhere: "0", "abc", "2x" and numbers above the count
        // fail.
        if (args[2].empty() || *end != '\0' || n < 1 || n > nCount)
            throw CUsageError{"there is no monitor " + args[2] + " (there are " +
                                             std::to_string(nCount) + ")"};
        auto it = prefs.m_listServers.begin();
        std::advance(it, static_cast<long>(n - 1));
        pMonitor = it->get();
    } else if (nCount > 0) {
        // Without a number the first monitor is used, if there is one.
        pMonitor = prefs.m_listServers.begin()->get();
    }
    // Checked before any network work, ending with exit code 1 instead of a usage error.
    if (prefs.m_email.m_strServer.empty()) {
        std::fprintf(pErr, "kestrelon email test: no e-mail server is set (kestrelon email set --server HOST[:PORT])\n");
        return CEmailCommand::kNotSent;
    }

    // A loop and resolver of their own serve this single message.
    CEventLoop loop;
    CNameResolver resolver(loop);
    std::string outcome;
    {
        CSmtpContext smtp(loop, resolver);
        // Only the first log line is kept as the outcome; later lines are ignored.
        smtp.m_fnLog = [&outcome](const std::string& line) {
            if (outcome.empty())
                outcome = line;
        };
        prefs.m_email.Send(smtp, *pMonitor);
        // Blocks until no SMTP exchange is still running; the inner scope destroys smtp before
        // outcome is read.
        while (smtp.RunningCount() != 0)
            loop.RunOnce(true);
    }
    // Success is recognised only by this exact log text; any other first line, or none at all,
    // counts as not sent and is printed to pErr.
    if (outcome == "E-mail sent.") {
        std::fprintf(pOut, "%s\n", outcome.c_str());
        return CEmailCommand::kOk;
    }
    std::fprintf(pErr, "%s\n", outcome.c_str());
    return CEmailCommand::kNotSent;
}
}  // namespace

int CEmailCommand::Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pIn, std::FILE* pOut,
                           std::FILE* pErr, bool& bSave)
{
    // Cleared first, so only a successful set reports a change.
    bSave = false;
    if (args.size() == 1) {
        Show(prefs.m_email, pOut);
        return kOk;
    }
    if (args[1] == "set") {
        Set(prefs, args, pIn);
        bSave = true;
        return kOk;
    }
    if (args[1] == "test")
        return Test(prefs, args, pOut, pErr);
    // Any other word after email, such as "email send", is a usage error handled by the command
    // line.
    throw CUsageError{"email needs nothing, set or test"};
}

void CEmailCommand::PrintUsage(std::FILE* f)
{
    std::fprintf(f,
                 "The e-mail alert settings:\n"
                 "  kestrelon email                  show them\n"
                 "  kestrelon email set [--server HOST[:PORT]] [--security none|starttls|tls]\n"
                 "                [--from ADDRESS] [--to ADDRESS[;ADDRESS...]] [--subject TEXT]\n"
                 "                [--body TEXT] [--auth on|off] [--user NAME] [--password-stdin]\n"
                 "  kestrelon email test [N]         send a test message for monitor N (default:\n"
                 "                                   the first); exit code 0 when it was sent, 1 if not\n"
                 "Without a port the server is reached on 25 (none, starttls) or 465 (tls); most\n"
                 "providers want port 587 with starttls. --password-stdin reads the password\n"
                 "from the first line of standard input.\n");
}
