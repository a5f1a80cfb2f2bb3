// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/RealSmtpServer.h"
#include "net/TestCertificates.h"
#include "support/ProgramTest.h"

namespace {
// kestrelon email test against the real server, for a fresh user.
class EmailCommandTest : public ProgramTest {
protected:
    CTestCertificates m_certificates;  // the program inherits SSL_CERT_FILE
};

TEST_F(EmailCommandTest, TestMessageExitsWithTheOutcome)
{
    // The server's TLS setup needs the certificate files, so the test stops here if they could not
    // be made.
    ASSERT_TRUE(m_certificates.IsMade());
    const CRealSmtpServer::CTls tls{"starttls", m_certificates.Path("server.pem"), m_certificates.Path("server.key")};
    CRealSmtpServer server(true, &tls);
    ASSERT_NE(server.Port(), 0) << server.Errors();
    // The test monitor's address is what %h in the subject expands to, as the Subject check below
    // shows.
    ASSERT_EQ(Run({"add", "192.0.2.7", "--port", "25"}).nExit, 0);
    // The password is passed on standard input with a trailing newline, so it never appears among
    // the arguments.
    const auto set = Run({"email", "set", "--server", server.Server("localhost"), "--security", "starttls", "--from",
                          "alerts@kestrelon.test", "--to", "ops@kestrelon.test", "--subject", "Test of %h", "--auth",
                          "on", "--user", CRealSmtpServer::kUser, "--password-stdin"},
                         std::string(CRealSmtpServer::kPassword) + "\n");
    ASSERT_EQ(set.nExit, 0) << set.err;

    const auto sent = Run({"email", "test"});
    EXPECT_EQ(sent.nExit, 0) << sent.err;
    EXPECT_EQ(sent.out, "E-mail sent.\n");
    ASSERT_TRUE(server.HasMessages(1));
    // rfind at position 0 tests for a prefix; the server records the authenticated user and "tls:
    // yes", which shows STARTTLS was negotiated.
    EXPECT_EQ(server.Message(1).rfind("auth: alert-user\ntls: yes\n", 0), 0u);
    EXPECT_NE(server.Message(1).find("\r\nSubject: Test of 192.0.2.7\r\n"), std::string::npos);

    // The certificate names localhost, not the address.
    ASSERT_EQ(Run({"email", "set", "--server", server.Server("127.0.0.1")}).nExit, 0);
    const auto refused = Run({"email", "test", "1"});
    // A failed send exits with status 1, prints nothing on standard output, and reports the TLS
    // error on standard error.
    EXPECT_EQ(refused.nExit, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "E-mail error: The server's certificate does not match the host name (IP address mismatch)\n");
    // The refused connection must not deliver a second message.
    EXPECT_FALSE(server.HasMessages(2));
}
}  // namespace
