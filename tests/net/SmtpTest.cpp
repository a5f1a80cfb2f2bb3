// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Version.h"
#include "alerts/Email.h"
#include "net/MailFixture.h"
#include "net/RealSmtpServer.h"
#include "net/ScriptedSmtpServer.h"
#include "support/TimeZone.h"

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {
// The single log line of a dialogue that delivered its message.
constexpr const char* kSent = "E-mail sent.";

// The verbs of what the server received; the two login lines read as USER and PASS.
std::vector<std::string> Verbs(const std::vector<std::string>& commands)
{
    // Counts the two lines after AUTH LOGIN as USER then PASS, as CScriptedSmtpServer does. Every
    // other line is cut to its first four characters, so "HELO x" reads HELO and "." stays ".".
    std::vector<std::string> verbs;
    int nLogin = 0;
    for (const std::string& line : commands) {
        if (nLogin > 0)
            verbs.push_back(nLogin-- == 2 ? "USER" : "PASS");
        else
            verbs.push_back(line.substr(0, 4));
        // Only the exact line "AUTH LOGIN" starts the count, while the server starts it on any
        // line that begins with AUTH.
        if (line == "AUTH LOGIN")
            nLogin = 2;
    }
    return verbs;
}

class SmtpTest : public MailFixture {};

// replies override the server's default per verb. silentAfter and closeAt go to the server fields
// of the same meaning. logLine is the one line expected, and verbs the expected Verbs of what the
// server received.
struct CReplyCase {
    const char* pszName;
    bool bAuth;
    std::map<std::string, std::string> replies;
    std::string silentAfter;
    std::string closeAt;
    std::string logLine;
    std::vector<std::string> verbs;
};

class SmtpReplies : public SmtpTest, public ::testing::WithParamInterface<CReplyCase> {};

TEST_P(SmtpReplies, DialogueAndOutcome)
{
    const CReplyCase& c = GetParam();
    // The replies are set before Start, because the server thread reads m_replies without the
    // lock.
    CScriptedSmtpServer server;
    for (const auto& [verb, reply] : c.replies)
        server.m_replies[verb] = reply;
    server.m_strSilentAfter = c.silentAfter;
    server.m_strCloseAt = c.closeAt;
    server.Start();

    // With bAuth false the dialogue opens with HELO and sends no login, as kPlainDialogue shows.
    Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test", "Alert", "Body", c.bAuth, "alert-user",
         "pw");
    // The slot holds the dialogue's socket while it runs.
    EXPECT_NE(m_pSlot, nullptr);
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(c.logLine));
    EXPECT_THAT(Verbs(server.Commands()), ElementsAreArray(c.verbs));
    EXPECT_EQ(m_pSlot, nullptr);
    // No auto-deleting socket is left alive once the dialogue has ended.
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), 0);
}

const std::vector<std::string> kPlainDialogue{"HELO", "MAIL", "RCPT", "DATA", ".", "QUIT"};

// After a refusal the client sends RSET, then QUIT. A code unexpected for its command, such as 354
// to MAIL, 251 to RCPT or 221 to HELO, counts as a refusal. A QUIT answered with 250 still counts
// as sent, while a 500 to QUIT is an error.
INSTANTIATE_TEST_SUITE_P(
    Codes, SmtpReplies,
    ::testing::Values(
        CReplyCase{"Sent", false, {}, "", "", kSent, kPlainDialogue},
        // The reply to EHLO comes in two writes, the cut inside a line.
        CReplyCase{"LoginWithSplitReply",
                   true,
                   {{"EHLO", "250-scripted.test\r\n250-AU|TH LOGIN\r\n250 8BITMIME\r\n"}},
                   "",
                   "",
                   kSent,
                   {"EHLO", "AUTH", "USER", "PASS", "MAIL", "RCPT", "DATA", ".", "QUIT"}},
        CReplyCase{"PasswordRefused",
                   true,
                   {{"PASS", "535 5.7.8 Authentication credentials invalid\r\n"}},
                   "",
                   "",
                   "E-mail error: 535 5.7.8 Authentication credentials invalid",
                   {"EHLO", "AUTH", "USER", "PASS", "RSET", "QUIT"}},
        CReplyCase{"WillForward251",
                   false,
                   {{"RCPT", "251 2.1.5 User not local; will forward\r\n"}},
                   "",
                   "",
                   "E-mail error: 251 2.1.5 User not local; will forward",
                   {"HELO", "MAIL", "RCPT", "RSET", "QUIT"}},
        CReplyCase{"NoSuchUser550",
                   false,
                   {{"RCPT", "550 5.1.1 No such user\r\n"}},
                   "",
                   "",
                   "E-mail error: 550 5.1.1 No such user",
                   {"HELO", "MAIL", "RCPT", "RSET", "QUIT"}},
        CReplyCase{"Rejected554",
                   false,
                   {{"END", "554 5.7.1 Message rejected\r\n"}},
                   "",
                   "",
                   "E-mail error: 554 5.7.1 Message rejected",
                   {"HELO", "MAIL", "RCPT", "DATA", ".", "RSET", "QUIT"}},
        CReplyCase{"GoAheadOnlyAfterData",
                   false,
                   {{"MAIL", "354 Go ahead\r\n"}},
                   "",
                   "",
                   "E-mail error: 354 Go ahead",
                   {"HELO", "MAIL", "RSET", "QUIT"}},
        CReplyCase{"ByeOnlyAfterQuit",
                   false,
                   {{"HELO", "221 Bye\r\n"}},
                   "",
                   "",
                   "E-mail error: 221 Bye",
                   {"HELO", "RSET", "QUIT"}},
        CReplyCase{"QuitAnswered250", false, {{"QUIT", "250 Ok\r\n"}}, "", "", kSent, kPlainDialogue},
        CReplyCase{"QuitRefused", false, {{"QUIT", "500 5.5.2 What?\r\n"}}, "", "", "E-mail error: 500 5.5.2 What?",
                   kPlainDialogue},
        // A refused reset is not tried again, and the first refusal says why.
        CReplyCase{"ResetRefused",
                   false,
                   {{"RCPT", "550 5.1.1 No such user\r\n"}, {"RSET", "502 5.5.1 No\r\n"}},
                   "",
                   "",
                   "E-mail error: 550 5.1.1 No such user",
                   {"HELO", "MAIL", "RCPT", "RSET", "QUIT"}},
        CReplyCase{"MultiLineRefusal",
                   false,
                   {{"RCPT", "550-5.1.1 No such user\r\n550 5.1.1 Not|hing here\r\n"}},
                   "",
                   "",
                   // One event, one line: the reply's own line break is written escaped.
                   "E-mail error: 550-5.1.1 No such user\\x0D\\x0A550 5.1.1 Nothing here",
                   {"HELO", "MAIL", "RCPT", "RSET", "QUIT"}},
        CReplyCase{"SilentServer", false, {}, "GREETING", "", "E-mail error: Connection timed out", {}},
        // MAIL is answered, RCPT never is.
        CReplyCase{"StopsAnswering", false, {}, "MAIL", "", "E-mail error: Connection timed out", {"HELO", "MAIL"}},
        CReplyCase{"ClosedEarly", false, {}, "", "RCPT", "E-mail error: Connection reset by peer",
                   {"HELO", "MAIL", "RCPT"}},
        CReplyCase{"ClosedBeforeQuitAnswered", false, {}, "", "QUIT", "E-mail error: Connection reset by peer",
                   kPlainDialogue}),
    [](const ::testing::TestParamInfo<CReplyCase>& c) { return c.param.pszName; });

// A reset is an error condition of the socket, not data: it must reach the reader all
// the same, at once rather than at the reply's time-out.
TEST_F(SmtpTest, AResetEndsTheDialogueAtOnce)
{
    CScriptedSmtpServer server;
    // m_bReset makes the close send a reset, through SO_LINGER with a zero time-out. Closing at
    // RCPT makes the client meet it while waiting for the RCPT reply.
    server.m_strCloseAt = "RCPT";
    server.m_bReset = true;
    server.Start();
    Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test");
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre("E-mail error: Connection reset by peer"));
}

// A server may reset the connection right after its goodbye: the answer came first, and
// the message was sent.
TEST_F(SmtpTest, AResetAfterTheGoodbyeStillSendsTheMail)
{
    CScriptedSmtpServer server;
    server.m_bReset = true;
    server.Start();
    Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test");
    ASSERT_TRUE(WaitForDialogues());
    // QUIT was answered before the reset arrived, so the dialogue counts as sent.
    EXPECT_THAT(TakeLog(), ElementsAre("E-mail sent."));
}

TEST_F(SmtpTest, ConnectionFailures)
{
    std::uint16_t nClosed;
    {
        CListener gone;
        nClosed = gone.Port();
    }
    // A refused port and an unknown host each end the dialogue with one line naming the cause.
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.1:" + std::to_string(nClosed), "E-mail error: Connection refused"},
        {"missing.test:25", "E-mail error: Host not found"},
    };
    // Each case waits for its dialogue to end before the next starts, so each log holds one line.
    for (const auto& [server, line] : cases) {
        Send(server, "ops@kestrelon.test");
        ASSERT_TRUE(WaitForDialogues());
        EXPECT_THAT(TakeLog(), ElementsAre(line)) << server;
    }
}

TEST_F(SmtpTest, AHostNameWithoutPortGoesToPort25)
{
    // The server listens only on port 25, so the dialogue reaches it only if the client picks 25
    // when the server has no port.
    CScriptedSmtpServer server("127.0.0.2", 25);  // known.test in the test's hosts file
    server.Start();
    Send("known.test", "ops@kestrelon.test");
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(kSent));
    // Any command received proves the client reached this server.
    EXPECT_THAT(server.Commands(), Not(IsEmpty()));
}

TEST_F(SmtpTest, EnvelopeHeadersAndBodyAsSent)
{
    CScriptedSmtpServer server;
    server.Start();
    // A subject that tries to add a header; body lines that begin with a period; a
    // bare line feed.
    Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test; oncall@kestrelon.test;",
         "Disk full\r\nBcc: victim@elsewhere.test", "one\r\n.two\r\n..three\nfour\r\n.");
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(kSent));
    // The trailing ';' yields no empty RCPT. Each address gets one RCPT line.
    EXPECT_THAT(server.Commands(),
                ElementsAre("HELO kestrelon.test", "MAIL FROM:<alerts@kestrelon.test>", "RCPT TO:<ops@kestrelon.test>",
                            "RCPT TO:<oncall@kestrelon.test>", "DATA", ".", "QUIT"));
    // The X-Mailer line is followed by the blank line that ends the headers.
    const std::string mailer = std::string("X-Mailer: ") + kestrelon::version::kCompanyName + " " +
                               kestrelon::version::kAppName + " v" + kestrelon::version::kVersionText + "\r\n\r\n";
    // The subject's CR LF pairs became spaces, so Bcc stays inside Subject. Body lines starting
    // with a period gain one more, the bare LF becomes CR LF, and the last line "." becomes "..".
    EXPECT_THAT(server.Data(), AllOf(StartsWith("Date: "),
                                     HasSubstr("\r\nFrom: alerts@kestrelon.test\r\n"
                                               "Subject: Disk full  Bcc: victim@elsewhere.test\r\n"
                                               "To: <ops@kestrelon.test>, <oncall@kestrelon.test>\r\n"
                                               "Content-Type: text/plain; charset=ISO-8859-1\r\n" +
                                               mailer + "one\r\n..two\r\n...three\r\nfour\r\n..\r\n.\r\n")));
}

TEST_F(SmtpTest, RecipientsRule)
{
    std::string twelve;
    std::vector<std::string> ten;
    // Twelve addresses go in, but only the first ten are expected as RCPT lines.
    for (int i = 1; i <= 12; ++i) {
        const std::string address = "r" + std::to_string(i) + "@kestrelon.test";
        twelve += address + ";";
        if (i <= 10)
            ten.push_back("RCPT TO:<" + address + ">");
    }
    std::string tenHeader;
    for (int i = 1; i <= 10; ++i)
        tenHeader += (i > 1 ? ", <r" : "<r") + std::to_string(i) + "@kestrelon.test>";
    // One address keeps the To header as typed. Spaces and a trailing ';' are trimmed for RCPT but
    // kept in the header. An empty entry between ";;" ends the list after a. Twelve addresses give
    // ten RCPT lines and a rebuilt header of ten.
    struct {
        std::string to;
        std::vector<std::string> rcpt;
        std::string header;
    } cases[] = {
        {"ops@kestrelon.test", {"RCPT TO:<ops@kestrelon.test>"}, "To: ops@kestrelon.test\r\n"},
        {" ops@kestrelon.test ;", {"RCPT TO:<ops@kestrelon.test>"}, "To:  ops@kestrelon.test ;\r\n"},
        {"a@kestrelon.test;;b@kestrelon.test", {"RCPT TO:<a@kestrelon.test>"},
         "To: a@kestrelon.test;;b@kestrelon.test\r\n"},
        {twelve, ten, "To: " + tenHeader + "\r\n"},
    };
    for (const auto& c : cases) {
        // A new server per case, so its commands and data hold only this case.
        CScriptedSmtpServer server;
        server.Start();
        Send("127.0.0.1:" + std::to_string(server.Port()), c.to);
        ASSERT_TRUE(WaitForDialogues());
        EXPECT_THAT(TakeLog(), ElementsAre(kSent)) << c.to;
        std::vector<std::string> rcpt;
        for (const std::string& line : server.Commands())
            if (line.rfind("RCPT", 0) == 0)
                rcpt.push_back(line);
        EXPECT_THAT(rcpt, ElementsAreArray(c.rcpt)) << c.to;
        EXPECT_THAT(server.Data(), HasSubstr("\r\n" + c.header)) << c.to;
    }
}

TEST_F(SmtpTest, NoRecipientsLeaveItToTheServer)
{
    CScriptedSmtpServer server;
    server.m_replies["DATA"] = "554 5.5.1 Error: no valid recipients\r\n";
    server.Start();
    // With no recipients no RCPT is sent at all. The server's 554 to DATA ends the dialogue.
    Send("127.0.0.1:" + std::to_string(server.Port()), "");
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre("E-mail error: 554 5.5.1 Error: no valid recipients"));
    EXPECT_THAT(Verbs(server.Commands()), ElementsAre("HELO", "MAIL", "DATA", "RSET", "QUIT"));
}

TEST_F(SmtpTest, LoginLines)
{
    // Sixty characters encode to 60 / 3 × 4 = 80 base64 characters, expected on a single line.
    const std::string sixty(60, 'u');
    struct {
        std::string user;
        std::vector<std::string> first;
    } cases[] = {
        {"", {"HELO kestrelon.test", "MAIL FROM:<alerts@kestrelon.test>"}},  // no user: no login
        {"alert-user", {"EHLO kestrelon.test", "AUTH LOGIN", "YWxlcnQtdXNlcg==", "cHc="}},
        // 80 characters of base64, in one line.
        {sixty, {"EHLO kestrelon.test", "AUTH LOGIN", CSMTP::EncodeBase64(sixty), "cHc="}},
    };
    for (const auto& c : cases) {
        CScriptedSmtpServer server;
        server.Start();
        Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test", "Alert", "Body", true, c.user, "pw");
        // Only the opening lines matter, so neither the wait nor the log is checked. TakeLog
        // clears the log for the next case.
        WaitForDialogues();
        TakeLog();
        const std::vector<std::string> commands = server.Commands();
        // Checked first, so that begin() + size stays within commands.
        ASSERT_GE(commands.size(), c.first.size()) << c.user;
        EXPECT_THAT(std::vector<std::string>(commands.begin(), commands.begin() + c.first.size()),
                    ElementsAreArray(c.first));
    }
}

TEST_F(SmtpTest, DateCarriesTheZone)
{
    // CZone sets the process time zone for its life. POSIX TZ signs are reversed, so IST-05:30
    // lies 5 h 30 min east and the Date header shows +0530.
    const std::pair<const char*, const char*> cases[] = {
        {"IST-05:30", "+0530"}, {"NST+03:30", "-0330"}, {"UTC0", "+0000"}};
    for (const auto& [pszZone, pszOffset] : cases) {
        CZone zone(pszZone);
        CScriptedSmtpServer server;
        server.Start();
        Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test");
        ASSERT_TRUE(WaitForDialogues());
        // Day name, two-digit day, month name, year and time, then the offset. The backslash makes
        // its leading sign literal.
        const std::regex date(std::string("^Date: [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} \\") +
                              pszOffset + "\r\n");
        EXPECT_TRUE(std::regex_search(server.Data(), date)) << server.Data().substr(0, 40);
    }
}

TEST_F(SmtpTest, LongBodyGoesInPiecesIntact)
{
    std::string body;
    // Sixty lines with multi-byte UTF-8 text and a period that never starts a line, so the body
    // must arrive byte for byte with nothing doubled.
    for (int i = 0; i < 60; ++i)
        body += "line " + std::to_string(i) + " caf\xC3\xA9 \xF0\x9F\x98\x80 .\r\n";
    CScriptedSmtpServer server;
    server.Start();
    Send("127.0.0.1:" + std::to_string(server.Port()), "ops@kestrelon.test", "Alert", body);
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(kSent));
    EXPECT_THAT(server.Data(), HasSubstr("\r\n\r\n" + body + "\r\n.\r\n"));
}

TEST_F(SmtpTest, EndingTheContextEndsItsDialoguesSilently)
{
    CScriptedSmtpServer server;
    // The server never speaks, so the dialogue is still running when the block ends.
    server.m_strSilentAfter = "GREETING";
    server.Start();
    {
        // A context of its own, logging through the preferences, so it can be destroyed while its
        // dialogue runs.
        CSmtpContext context(m_loop, m_resolver);
        context.m_ppSink = &m_prefs.m_pSocketSink;
        context.m_fnLog = [this](const std::string& line) { m_prefs.LogEvent(0, line); };
        CSMTP::SendMail(context, &m_pSlot, "127.0.0.1:" + std::to_string(server.Port()), kFrom, "ops@kestrelon.test",
                        "Alert", "Body", false, "", "");
        RunFor(100);
        EXPECT_EQ(context.RunningCount(), 1u);
    }
    // Destroying the context ended its dialogue. The slot is cleared and no auto-deleting socket
    // is left.
    EXPECT_EQ(m_pSlot, nullptr);
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), 0);
    // After 50 ms more of the loop the log is still empty, so the ended dialogue reported nothing
    // later either.
    RunFor(50);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// The real server: AUTH LOGIN, the message built from the e-mail settings and the
// monitor, several dialogues at the same time.
class SmtpRealServerTest : public MailFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp, such as running outside the namespace, stops here.
        MailFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Port 0 means the server did not start. Its error output is shown.
        ASSERT_NE(m_server.Port(), 0) << m_server.Errors();
        m_server.Configure(m_prefs.m_email, kFrom, "ops@kestrelon.test; oncall@kestrelon.test");
        // The monitor is in failure, with error 10061, which %E expands to "Connection refused" in
        // the body below. The subject reads KO.
        m_monitor.m_strHost = "192.0.2.7";
        m_monitor.m_strPort = "25";
        m_monitor.m_bOk = 0;
        m_monitor.m_nFailCount = 1;
        m_monitor.m_nLastError = 10061;
    }

    // true: the server requires AUTH LOGIN.
    CRealSmtpServer m_server{true};
    CServer m_monitor;
};

TEST_F(SmtpRealServerTest, ReceivesTheExpandedMessageWithLogin)
{
    // %h expands to the monitor's host and %E to its last error's text. The lines starting with a
    // period come back unchanged in the stored message.
    m_prefs.m_email.m_strBody = "Host %h failed: %E\r\n.hidden\r\n..two\r\nend";
    m_prefs.m_email.Send(m_smtp, m_monitor);
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(kSent));
    ASSERT_TRUE(m_server.HasMessages(1));
    const std::string message = m_server.Message(1);
    // The stored file starts with the login used, "tls: no", the envelope sender and one "to:" per
    // recipient.
    EXPECT_THAT(message, StartsWith("auth: alert-user\ntls: no\nfrom: alerts@kestrelon.test\nto: ops@kestrelon.test\n"
                                    "to: oncall@kestrelon.test\n\n"));
    EXPECT_TRUE(std::regex_search(message, std::regex("\r\nSubject: Kestrelon - 192\\.0\\.2\\.7:25 - KO @ "
                                                      "\\d{2}:\\d{2}:\\d{2}\r\n")))
        << message;
    EXPECT_THAT(message, HasSubstr("\r\nTo: <ops@kestrelon.test>, <oncall@kestrelon.test>\r\n"));
    EXPECT_THAT(message, HasSubstr("\r\n\r\nHost 192.0.2.7 failed: Connection refused\r\n.hidden\r\n..two\r\nend\r\n"));
}

TEST_F(SmtpRealServerTest, AWrongPasswordIsRefused)
{
    m_prefs.m_email.m_strPassword = "wrong";
    m_prefs.m_email.Send(m_smtp, m_monitor);
    ASSERT_TRUE(WaitForDialogues());
    // The refusal line is the real server's own reply, and no message is stored.
    EXPECT_THAT(TakeLog(), ElementsAre("E-mail error: 535 5.7.8 Authentication credentials invalid"));
    EXPECT_FALSE(m_server.HasMessages(1));
}

TEST_F(SmtpRealServerTest, SeveralDialoguesAtOnce)
{
    // Three sends without waiting between them, so all three dialogues run at once.
    for (int i = 0; i < 3; ++i)
        m_prefs.m_email.Send(m_smtp, m_monitor);
    EXPECT_EQ(m_smtp.RunningCount(), 3u);
    ASSERT_TRUE(WaitForDialogues());
    EXPECT_THAT(TakeLog(), ElementsAre(kSent, kSent, kSent));
    EXPECT_TRUE(m_server.HasMessages(3));
    // The e-mail settings' dialogue pointer is cleared once the dialogues end.
    EXPECT_EQ(m_prefs.m_email.m_pSmtp, nullptr);
}

}  // namespace
