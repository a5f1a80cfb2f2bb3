// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "alerts/DesktopAlertServices.h"
#include "net/MailFixture.h"
#include "net/RealSmtpServer.h"
#include "resources/StringTable.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
// A listener on a given loopback port, for the monitor to reach once it is back.
class CPortListener {
public:
    // Binds a loopback socket on the given port and listens with a backlog of 4. SO_REUSEADDR lets
    // the bind succeed on a port that was bound a moment ago. A failed bind or listen aborts the
    // whole test process rather than leaving a port that still refuses connections.
    explicit CPortListener(std::uint16_t nPort)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(nPort);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, 4) != 0)
            std::abort();
    }
    // Closing the descriptor frees the port again, so the listener's scope sets how long the
    // monitor's target stays reachable.
    ~CPortListener() { close(m_fd); }

private:
    int m_fd;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The whole alert on the test's network: a monitor fails and recovers; the desktop
// alert services open a program and send both messages to the real mail server.
class AlertsTest : public MailFixture {
protected:
    CRealSmtpServer m_server{true};
};

TEST_F(AlertsTest, FailingMonitorMailsOpensAndLogs)
{
    ASSERT_NE(m_server.Port(), 0) << m_server.Errors();
    // The port comes from a listener that is destroyed at the end of the block, so nothing listens
    // there and the first check is refused.
    std::uint16_t nPort;
    {
        CListener gone;
        nPort = gone.Port();
    }
    // The program to open writes a mark when it runs.
    const std::string program = m_dir.Path() + "/on-alert.sh";
    const std::string mark = m_dir.Path() + "/opened";
    // The script writes to a .tmp file and then renames it, so the stat below sees the mark only
    // once it is fully written.
    std::ofstream(program) << "#!/bin/sh\necho started > \"" << mark << ".tmp\" && mv \"" << mark << ".tmp\" \"" << mark
                           << "\"\n";
    chmod(program.c_str(), 0755);

    CServer& settings = m_prefs.m_globalServer;
    // Mail on both begin and end means the failure sends the first message and the recovery sends
    // the second.
    settings.m_dwFlags = SRV_MAIL_ON_BEGIN | SRV_MAIL_ON_END;
    settings.m_listBatches.GetHead()->m_dwFlags = BATCH_ENABLED;
    settings.m_listBatches.GetHead()->m_strFile = program;
    m_server.Configure(m_prefs.m_email, kFrom, "ops@kestrelon.test");
    const std::string logPath = m_dir.Path() + "/alerts.log";
    m_prefs.m_log.m_strPath = logPath;
    m_prefs.m_log.m_dwFlags = LOG_TO_FILE;

    CServer* pMonitor = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
    pMonitor->m_strHost = "127.0.0.1";
    pMonitor->m_strPort = std::to_string(nPort);
    pMonitor->m_dwFlags |= SRV_ENABLED;
    const std::string label = "127.0.0.1:" + std::to_string(nPort);

    pMonitor->Check(m_prefs, true);
    // A round has settled once the monitor holds no status object, no SMTP send is running, and
    // the server reports the expected count of messages.
    auto settled = [&](std::size_t nMessages) {
        const auto idle = [&] { return !pMonitor->m_pStatus && m_services.GetSmtpContext().RunningCount() == 0; };
        return RunUntil(idle, 10000) && m_server.HasMessages(nMessages);
    };
    ASSERT_TRUE(settled(1)) << ::testing::PrintToString(m_log);
    struct stat st {};
    EXPECT_TRUE(RunUntil([&] { return stat(mark.c_str(), &st) == 0; }, 5000)) << "the program did not run";

    // Listening again on the same port makes the next check succeed, which the log reports as "OK
    // (again)" and which triggers the second mail.
    CPortListener back(nPort);
    pMonitor->Check(m_prefs, true);
    ASSERT_TRUE(settled(2)) << ::testing::PrintToString(m_log);

    // Each state line is followed by its alert steps: the failure logs "Alert!", then mailing
    // starts and finishes, and the recovery mails in the same way.
    EXPECT_THAT(TakeLog(), ElementsAre(label + " - Failed (alert) 1/1 - Connection refused", "Alert!",
                                       label + " - E-mailing", "E-mail sent.", label + " - OK (again)",
                                       label + " - E-mailing", "E-mail sent."));
    const std::string begin = m_server.Message(1);
    const std::string end = m_server.Message(2);
    EXPECT_THAT(begin, StartsWith("auth: alert-user\ntls: no\nfrom: alerts@kestrelon.test\nto: ops@kestrelon.test\n\n"));
    const auto subject = [&label](const char* pszState) {
        // Subject lines end with a clock time in HH:MM:SS form, so they are matched as a pattern
        // between CRLF header delimiters rather than compared exactly.
        return std::regex("\r\nSubject: Kestrelon - " + label + " - " + pszState + " @ \\d\\d:\\d\\d:\\d\\d\r\n");
    };
    EXPECT_TRUE(std::regex_search(begin, subject("KO"))) << begin;
    EXPECT_THAT(end, StartsWith("auth: alert-user\n"));
    EXPECT_TRUE(std::regex_search(end, subject("OK"))) << end;

    const std::string file = ReadFile(logPath);
    EXPECT_THAT(file, StartsWith(LoadString(1107).substr(0, LoadString(1107).size() - 1) + "\r\n"));
    EXPECT_THAT(file, HasSubstr(label + " - Failed (alert) 1/1 - Connection refused\r\n"));
    EXPECT_THAT(file, HasSubstr(label + " - OK (again)\r\n"));
}
}  // namespace
