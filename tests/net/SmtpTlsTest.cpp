// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "alerts/Email.h"
#include "net/MailFixture.h"
#include "net/RealSmtpServer.h"
#include "net/ScriptedSmtpServer.h"
#include "net/TestCertificates.h"
#include "platform/EventLoop.h"
#include "platform/TcpSocket.h"
#include "platform/TlsConnection.h"
#include "platform/TlsContext.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {
// The whole log of a successful send is this one line, and the tests match the log with
// ElementsAre, so any extra line fails them.
constexpr const char* kSent = "E-mail sent.";

// Mail over TLS to the real server, which trusts nothing but the tests' own authority.
class SmtpTlsTest : public MailFixture {
protected:
    // The certificates are made once for the suite and shared by every test in it. While the
    // object lives, it points SSL_CERT_FILE and SSL_CERT_DIR at the tests' own authority.
    static void SetUpTestSuite() { s_pCertificates = new CTestCertificates; }
    static void TearDownTestSuite()
    {
        // Deleting the object unsets both variables. Nulling the pointer leaves no dangling value
        // between suites.
        delete s_pCertificates;
        s_pCertificates = nullptr;
    }

    // An ASSERT in SetUp stops the test when the certificate script failed, so no test runs
    // against files that are missing.
    void SetUp() override
    {
        MailFixture::SetUp();
        ASSERT_TRUE(s_pCertificates->IsMade());
        // These are the monitor's own host and port, the one whose message is sent. The mail
        // server is chosen separately, through m_strServer in SendThrough.
        m_monitor.m_strHost = "192.0.2.7";
        m_monitor.m_strPort = "25";
    }

    // A server in mode ("none", "starttls" or "tls"), with the certificate signed by the
    // authority or the self-signed one.
    std::unique_ptr<CRealSmtpServer> StartServer(const std::string& mode, bool bTrusted = true,
                                                 const std::string& password = CRealSmtpServer::kPassword,
                                                 int nPort = 0)
    {
        // The trusted pair is signed by the authority; the other pair is self-signed. Both name
        // localhost. Mode "none" passes no TLS settings at all, so that server offers no STARTTLS.
        const CRealSmtpServer::CTls tls{mode, s_pCertificates->Path(bTrusted ? "server.pem" : "self.pem"),
                                        s_pCertificates->Path(bTrusted ? "server.key" : "self.key")};
        auto pServer = std::make_unique<CRealSmtpServer>(true, mode == "none" ? nullptr : &tls, password, nPort);
        // A port of 0 means the server did not start, and its Errors() text is printed. EXPECT
        // does not abort, so the server is still returned and the test fails on its later checks.
        EXPECT_NE(pServer->Port(), 0) << pServer->Errors();
        return pServer;
    }
    // Sends the monitor's message with the settings the server gave, through host[:port].
    std::vector<std::string> SendThrough(const CRealSmtpServer& server, EEmailSecurity eSecurity,
                                         const std::string& serverText)
    {
        // The server text is assigned after Configure, so it is the value Send reads whatever
        // Configure stored.
        server.Configure(m_prefs.m_email, kFrom, "ops@kestrelon.test");
        m_prefs.m_email.m_strServer = serverText;
        m_prefs.m_email.SetSecurity(eSecurity);
        m_prefs.m_email.Send(m_smtp, m_monitor);
        // TakeLog hands over the lines gathered since the last call. Each SendThrough therefore
        // sees only its own send's lines, which is what the repeated sends below rely on.
        EXPECT_TRUE(WaitForDialogues());
        return TakeLog();
    }

    // This is shared by all tests of the suite. It is set in SetUpTestSuite and read in SetUp and
    // StartServer.
    static CTestCertificates* s_pCertificates;
    CServer m_monitor;
};

CTestCertificates* SmtpTlsTest::s_pCertificates = nullptr;

// The second EHLO after STARTTLS re-reads the capabilities over the encrypted channel. The login
// and the message come only after it.
TEST_F(SmtpTlsTest, StartTlsThenLoginAndMessageInsideIt)
{
    // The server refuses AUTH and MAIL before STARTTLS.
    auto pServer = StartServer("starttls");
    EXPECT_THAT(SendThrough(*pServer, EEmailSecurity::kStartTls, pServer->Server("localhost")), ElementsAre(kSent));
    ASSERT_TRUE(pServer->HasMessages(1));
    // The stored message begins with the server's record of the login name and TLS state, so "tls:
    // yes" proves that the message travelled encrypted.
    EXPECT_THAT(pServer->Message(1), StartsWith("auth: alert-user\ntls: yes\nfrom: alerts@kestrelon.test\n"));
    EXPECT_THAT(pServer->Commands(), ElementsAre("EHLO kestrelon.test", "STARTTLS", "EHLO kestrelon.test",
                                                 "AUTH LOGIN", "MAIL FROM:<alerts@kestrelon.test>",
                                                 "RCPT TO:<ops@kestrelon.test>", "DATA", "QUIT"));
}

// Here no port is given in the server text, so the message arrives only if TLS mode connects to
// port 465 on its own.
TEST_F(SmtpTlsTest, TlsFromTheStartOnPort465WithA60BytePassword)
{
    // The login's base64 is 80 characters: one line.
    const std::string password(60, 'p');
    auto pServer = StartServer("tls", true, password, 465);
    EXPECT_THAT(SendThrough(*pServer, EEmailSecurity::kTls, "localhost"), ElementsAre(kSent));
    ASSERT_TRUE(pServer->HasMessages(1));
    EXPECT_THAT(pServer->Message(1), StartsWith("auth: alert-user\ntls: yes\n"));
    EXPECT_THAT(pServer->Commands(), ElementsAre("EHLO kestrelon.test", "AUTH LOGIN",
                                                 "MAIL FROM:<alerts@kestrelon.test>", "RCPT TO:<ops@kestrelon.test>",
                                                 "DATA", "QUIT"));
}

// When STARTTLS is asked for but not offered, the client sends QUIT straight after EHLO. No login
// and no mail are sent unencrypted.
TEST_F(SmtpTlsTest, NoStartTlsOfferedMeansNothingSentInPlain)
{
    auto pServer = StartServer("none");
    EXPECT_THAT(SendThrough(*pServer, EEmailSecurity::kStartTls, pServer->Server("localhost")),
                ElementsAre("E-mail error: The server does not offer STARTTLS"));
    EXPECT_THAT(pServer->Commands(), ElementsAre("EHLO kestrelon.test", "QUIT"));
    EXPECT_FALSE(pServer->HasMessages(1));
}

TEST_F(SmtpTlsTest, CertificateFailuresNameTheReason)
{
    struct {
        const char* pszMode;
        bool bTrusted;
        const char* pszHost;
        const char* pszLine;
    } cases[] = {
        {"starttls", false, "localhost", "E-mail error: The server's certificate is not trusted (self-signed certificate)"},
        {"tls", false, "localhost", "E-mail error: The server's certificate is not trusted (self-signed certificate)"},
        // The certificate names localhost, not the address.
        {"tls", true, "127.0.0.1",
         "E-mail error: The server's certificate does not match the host name (IP address mismatch)"},
    };
    // Each case starts its own server. The output names the mode and host, so a failing case can
    // be told apart.
    for (const auto& c : cases) {
        auto pServer = StartServer(c.pszMode, c.bTrusted);
        const EEmailSecurity eSecurity =
            std::string(c.pszMode) == "tls" ? EEmailSecurity::kTls : EEmailSecurity::kStartTls;
        EXPECT_THAT(SendThrough(*pServer, eSecurity, pServer->Server(c.pszHost)), ElementsAre(c.pszLine))
            << c.pszMode << " " << c.pszHost;
        // When verification fails, the login never reaches the server and no message is stored.
        EXPECT_THAT(pServer->Commands(), Not(Contains("AUTH LOGIN")));
        EXPECT_FALSE(pServer->HasMessages(1));
    }
}

// Both security modes are run. Two sends to localhost come first, so the second can reuse the
// first one's session.
TEST_F(SmtpTlsTest, NextMessageResumesTheSessionWithTheSameHostOnly)
{
    for (const EEmailSecurity eSecurity : {EEmailSecurity::kStartTls, EEmailSecurity::kTls}) {
        auto pServer = StartServer(eSecurity == EEmailSecurity::kTls ? "tls" : "starttls");
        for (int i = 0; i < 2; ++i)
            EXPECT_THAT(SendThrough(*pServer, eSecurity, pServer->Server("localhost")), ElementsAre(kSent));
        // The server marks the first message "yes" and the second "resumed". This shows that a
        // full handshake happened only once.
        ASSERT_TRUE(pServer->HasMessages(2));
        EXPECT_THAT(pServer->Message(1), HasSubstr("\ntls: yes\n"));
        EXPECT_THAT(pServer->Message(2), HasSubstr("\ntls: resumed\n"));
        // The same server by its address: a session verified for localhost would let the
        // certificate, which names localhost alone, pass unchecked.
        EXPECT_THAT(SendThrough(*pServer, eSecurity, pServer->Server("127.0.0.1")),
                    ElementsAre("E-mail error: The server's certificate does not match the host name (IP address "
                                "mismatch)"));
        // The third send fails before any message is stored.
        EXPECT_FALSE(pServer->HasMessages(3));
    }
}

// The folder must be switched back at the end because the certificates object is shared with later
// tests. EXPECT does not abort, so the last line always runs.
TEST_F(SmtpTlsTest, HashedCertificateFolderAloneIsTheStore)
{
    // As a system's store with a hashed folder is read: the folder alone.
    s_pCertificates->UseHashedFolder(true);
    // With the folder alone as the store, the trusted pair must pass and the self-signed one must
    // fail.
    for (const bool bTrusted : {true, false}) {
        auto pServer = StartServer("starttls", bTrusted);
        EXPECT_THAT(SendThrough(*pServer, EEmailSecurity::kStartTls, pServer->Server("localhost")),
                    ElementsAre(bTrusted ? kSent
                                         : "E-mail error: The server's certificate is not trusted (self-signed "
                                           "certificate)"));
    }
    s_pCertificates->UseHashedFolder(false);
}

// This needs no server. A library name that cannot be loaded makes the handshake fail as soon as
// it is called.
TEST(TlsLibrary, MissingLibraryFailsTheConnectionWithItsName)
{
    CEventLoop loop;
    CTcpSocket socket(loop);
    CTlsContext context("libkestrelon-no-such-tls.so.3");
    CTlsConnection connection(context, socket);
    bool bCalled = false;
    // The failure comes back only as the return value. The completion callback must never run,
    // which is checked below.
    EXPECT_EQ(connection.Handshake("localhost", "465 tls", [&bCalled](int) { bCalled = true; }), TLS_E_FAILED);
    EXPECT_EQ(connection.ErrorText(),
              "The secure connection failed (the TLS library libkestrelon-no-such-tls.so.3 could not be loaded)");
    EXPECT_FALSE(bCalled);
}

// The scripted server looks up its replies by the first four letters of a command, so "STAR"
// stands for STARTTLS.
TEST_F(SmtpTlsTest, ServerClosingOrSilentInTheHandshakeEndsTheDialogue)
{
    struct {
        EEmailSecurity eSecurity;
        const char* pszCloseAt;
        const char* pszCloseAfter;
        const char* pszSilentAfter;
        const char* pszLine;
    } cases[] = {
        // Gone before the client's hello is read, or once it arrives.
        {EEmailSecurity::kTls, "GREETING", "", "", "E-mail error: Connection reset by peer"},
        {EEmailSecurity::kStartTls, "", "STAR", "", "E-mail error: Connection reset by peer"},
        // The handshake is waited for as long as a reply.
        {EEmailSecurity::kStartTls, "", "", "STAR", "E-mail error: Connection timed out"},
    };
    for (const auto& c : cases) {
        CScriptedSmtpServer server;
        // This multi-line EHLO reply offers STARTTLS, which the STARTTLS cases need before the
        // client will ask for it.
        server.m_replies["EHLO"] = "250-scripted.test\r\n250-STARTTLS\r\n250 8BITMIME\r\n";
        server.m_replies["STAR"] = "220 2.0.0 Ready to start TLS\r\n";
        server.m_strCloseAt = c.pszCloseAt;
        server.m_strCloseAfter = c.pszCloseAfter;
        server.m_strSilentAfter = c.pszSilentAfter;
        server.Start();
        // SendMail is called directly, with an explicit port and login, instead of going through
        // the preferences.
        CSMTP::SendMail(m_smtp, &m_pSlot, "localhost:" + std::to_string(server.Port()), kFrom, "ops@kestrelon.test",
                        "Alert", "Body", true, "alert-user", "pw", c.eSecurity);
        ASSERT_TRUE(WaitForDialogues());
        EXPECT_THAT(TakeLog(), ElementsAre(c.pszLine)) << c.pszLine;
        // After each failed dialogue, no self-deleting socket may still be alive.
        EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), 0);
    }
}
}  // namespace
