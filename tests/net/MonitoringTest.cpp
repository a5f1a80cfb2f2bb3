// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>

#include <memory>

#include "net/NetFixture.h"
#include "app/AppSession.h"
#include "settings/AppPrefs.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {
// The whole monitoring core on the real network of the test's namespace.
class MonitoringTest : public NetFixture {
protected:
    MonitoringTest()
    {
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
        // The global server starts with no flags. Each test sets only the global fields it needs.
        m_prefs.m_globalServer.m_dwFlags = 0;
    }
    CServer& Add(const std::string& host, const std::string& port, bool bEnabled = true)
    {
        // AddTail takes ownership and returns the stored pointer, so the reference returned stays
        // valid while the list holds the server.
        CServer* p = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
        p->m_strHost = host;
        p->m_strPort = port;
        // A disabled server stays in the list but is never checked, as the first test verifies
        // through m_nChecks.
        if (bEnabled)
            p->m_dwFlags |= SRV_ENABLED;
        return *p;
    }
    // Kept out of the constructor so each test can fill the server list and preferences before the
    // main window opens. Lines logged while it opens are dropped.
    void Create()
    {
        m_session.OpenMainFrame();
        m_pFrame = m_session.MainFrame();
        m_log.clear();
    }
    // A server counts as busy while it has a status object. When none has one, every started check
    // has reported.
    bool AllIdle() const
    {
        for (const auto& p : m_prefs.m_listServers)
            if (p->m_pStatus)
                return false;
        return true;
    }
    std::vector<std::pair<int, std::string>> Take()
    {
        auto out = std::move(m_log);
        m_log.clear();
        return out;
    }

    CTempDir m_dir;
    CRecordingServices m_services;
    std::vector<std::pair<int, std::string>> m_log;
    // Unlike MailFixture, each line keeps its level, so failures at level 1 can be told from the
    // rest. m_services is also passed as the session config's last argument.
    CAppSession m_session{TestSessionHosts(m_services,
                                           [this](int nLevel, const std::string& text) {
                                               if (nLevel != -1)
                                                   m_log.emplace_back(nLevel, text);
                                           }),
                          TestSessionConfig(m_dir.Path(), m_loop, m_clock, &m_driver, &m_services)};
    CAppPrefs& m_prefs = m_session.Prefs();
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(MonitoringTest, TickChecksLoopbackServersWithTheDesignedLines)
{
    CListener up;
    // Binding a listener and closing it at once yields a loopback port nothing listens on, so
    // connecting there is refused.
    std::uint16_t nClosed;
    {
        CListener gone;
        nClosed = gone.Port();
    }
    Add("127.0.0.1", std::to_string(up.Port())).m_strDescription = "Web";
    Add("127.0.0.1", std::to_string(nClosed));
    // missing.test is unknown to the namespace's name data, so its lookup fails with Host not
    // found.
    Add("missing.test", "80");
    // An empty host and the non-numeric port "http" are both skipped as missing properties. The
    // log shows the latter's port as 0.
    Add("", "80");
    Add("127.0.0.1", "http");
    Add("127.0.0.1", std::to_string(up.Port()), false);
    Create();
    m_pFrame->OnTimer();
    ASSERT_TRUE(RunUntil([this] { return AllIdle(); }, 5000));
    const std::string refused = "127.0.0.1:" + std::to_string(nClosed);
    // Unordered, because the checks finish in whatever order the network answers. Each failure at
    // level 1 is followed by an Alert! line at level 0.
    EXPECT_THAT(Take(), ::testing::UnorderedElementsAre(
                            Pair(0, ":80 - Skipping (missing properties)"),
                            Pair(0, "127.0.0.1:0 - Skipping (missing properties)"),
                            Pair(0, "127.0.0.1:" + std::to_string(up.Port()) + " - Web - OK"),
                            Pair(1, refused + " - Failed (alert) 1/1 - Connection refused"), Pair(0, "Alert!"),
                            Pair(1, "missing.test:80 - Failed (alert) 1/1 - Host not found"), Pair(0, "Alert!")));
    EXPECT_EQ(m_prefs.m_listServers.GetCount(), 6u);
    EXPECT_FALSE(m_prefs.m_listServers.begin()->get()->m_dtLastCheck.m_status == COleDateTime::null);
    // The last server added is the disabled one.
    EXPECT_EQ((--m_prefs.m_listServers.end())->get()->m_nChecks, 0);  // disabled: never checked
}

TEST_F(MonitoringTest, PilotServerGatesTheChecks)
{
    auto pilot = std::make_unique<CListener>();
    const std::uint16_t nPilotPort = pilot->Port();
    CListener target;
    CServer& s = Add("127.0.0.1", std::to_string(target.Port()));
    m_prefs.m_nConnectionType = CONN_PILOT;
    m_prefs.m_globalServer.m_strHost = "127.0.0.1";
    m_prefs.m_globalServer.m_strPort = std::to_string(nPilotPort);
    Create();

    // One timer tick, then the loop runs until the pilot check and every server check are done, or
    // 3 s pass.
    auto tick = [&] {
        m_pFrame->OnTimer();
        RunUntil([&] { return !m_pFrame->GetConnectionGate().IsPilotBusy() && AllIdle(); }, 3000);
    };
    tick();  // starts the pilot check; the state is still down, so no monitor is checked
    // The first tick logs Down from the state before the pilot answered, then OK once it does.
    EXPECT_THAT(Take(), ElementsAre(Pair(0, "Pilot server - Down"), Pair(0, "Pilot server - OK")));
    EXPECT_EQ(s.m_nChecks, 0);
    tick();  // the pilot answered: this tick checks
    EXPECT_EQ(s.m_nChecks, 1);

    // The pilot goes away. The next tick still rests on the pilot's last answer; from
    // then on nothing is checked.
    pilot.reset();
    // Resetting the last check time makes s due again on the next tick.
    s.m_dtLastCheck = COleDateTime();
    tick();
    tick();
    tick();
    const std::string ok = "127.0.0.1:" + std::to_string(target.Port()) + " - OK";
    // Three ticks give one more check, still resting on the last OK, and a single Down line. The
    // later ticks repeat nothing.
    EXPECT_THAT(Take(), ElementsAre(Pair(0, ok), Pair(0, "Pilot server - Down")));
    EXPECT_EQ(s.m_nChecks, 2);
    s.m_dtLastCheck = COleDateTime();

    CListener back("127.0.0.1");  // a new port: tell the gate as the Options page would
    ASSERT_TRUE(m_pFrame->GetConnectionGate().OnSettingsChanged(CONN_PILOT, "127.0.0.1", std::to_string(back.Port())));
    // As at the start, the first tick only asks the pilot, and the second one checks s.
    tick();
    EXPECT_EQ(s.m_nChecks, 2);
    tick();
    EXPECT_EQ(s.m_nChecks, 3);
    EXPECT_THAT(Take(), ElementsAre(Pair(0, "Pilot server - OK"), Pair(0, ok)));
}

TEST_F(MonitoringTest, StoppingWhilePilotIsUpReportsItDown)
{
    CListener pilot;
    m_prefs.m_nConnectionType = CONN_PILOT;
    m_prefs.m_globalServer.m_strHost = "127.0.0.1";
    m_prefs.m_globalServer.m_strPort = std::to_string(pilot.Port());
    m_prefs.m_dwOptions |= OPT_MONITORING;
    Create();
    // With OPT_MONITORING set, opening the window starts a pilot check. Once the state reported is
    // 1, the lines logged so far are dropped.
    RunUntil([&] { return m_prefs.m_nConnReported == 1; }, 3000);
    Take();
    // Since the pilot was reported up, stopping logs the stop, the reset of all monitors and then
    // Pilot server - Down.
    m_pFrame->OnCommand(ID_STOP);
    EXPECT_THAT(Take(), ElementsAre(Pair(0, "Stopped monitoring..."), Pair(0, "Resetting all server monitors..."),
                                    Pair(0, "Pilot server - Down")));
}

TEST_F(MonitoringTest, DialUpWithoutAPointToPointLinkIsDown)
{
    // The check is never made, so whether anything listens on port 1 does not matter.
    CServer& s = Add("127.0.0.1", "1");
    m_prefs.m_nConnectionType = CONN_DIALUP;
    Create();
    // Two ticks yield a single Down report and a single reset of the one monitor.
    m_pFrame->OnTimer();
    m_pFrame->OnTimer();
    EXPECT_THAT(Take(), ElementsAre(Pair(0, "DUN connection - Down"), Pair(0, "Resetting all server monitors..."),
                                    Pair(0, "127.0.0.1:1 - Resetting")));
    EXPECT_EQ(s.m_nChecks, 0);
}
}  // namespace
