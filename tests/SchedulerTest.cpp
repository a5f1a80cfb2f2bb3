// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <cmath>
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"
#include "ui/Commands.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {
// Adds to MonitorFixture a way to place a monitor's last check relative to the fixture's clock.
class SchedulerTest : public MonitorFixture {
protected:
    // Sets a monitor's last check so many seconds before now (negative: after now).
    void LastCheckedAgo(CServer& s, double seconds)
    {
        // Seconds become a share of a day, the unit of m_dt.
        s.m_dtLastCheck = m_clock.Now();
        s.m_dtLastCheck.m_dt -= seconds / 86400.0;
    }
};

TEST_F(SchedulerTest, DueRuleRoundsToWholeSecondsAndTakesTheAbsoluteSpan)
{
    struct Case {
        const char* name;
        double secondsAgo;  // NaN: never checked
        bool bDue;
    };
    // The due point lies between 59.4 s, which rounds to 59 and is not due, and 59.6 s, which
    // rounds to 60 and is; a check in the future counts by its absolute span, so 30 s ahead is not
    // due but 61 s ahead is.
    const Case cases[] = {
        {"never", std::nan(""), true},    {"59.4s", 59.4, false}, {"59.6s", 59.6, true},
        {"60s", 60.0, true},              {"back 30s", -30.0, false},
        {"clock set back 61s", -61.0, true},
    };
    // Monitors are added in case order so the loop below can pair them with m_listServers by
    // position.
    for (const Case& c : cases) {
        CServer& s = AddMonitor(c.name, "80");
        if (!std::isnan(c.secondsAgo))
            LastCheckedAgo(s, c.secondsAgo);
    }
    CreateFrame();
    // One timer pass; a monitor whose check started has a non-null m_pStatus.
    m_frame->OnTimer();
    auto it = m_prefs.m_listServers.begin();
    for (const Case& c : cases)
        EXPECT_EQ((it++)->get()->m_pStatus != nullptr, c.bDue) << c.name;
    EXPECT_EQ(m_prefs.m_nConnState, 2);
}

TEST_F(SchedulerTest, BusyMonitorIsSkippedNotQueued)
{
    CServer& s = AddMonitor("busy.test", "80");
    CreateFrame();
    // A check started by hand stays in flight; 120 s later the timer pass must find it busy and
    // leave its status object, count and log alone.
    s.Check(m_prefs, false);
    CServerStatus* pProbe = s.m_pStatus;
    m_clock.AdvanceSeconds(120);
    // TakeLog empties the log, so only entries from the timer pass are checked.
    TakeLog();
    m_frame->OnTimer();
    EXPECT_EQ(s.m_pStatus, pProbe);
    EXPECT_EQ(s.m_nChecks, 1);
    EXPECT_TRUE(TakeLog(true).empty());
}

TEST_F(SchedulerTest, DisabledMonitorIsCheckedOnlyOnRequest)
{
    CServer& s = AddMonitor("off.test", "80");
    s.m_dwFlags &= ~SRV_ENABLED;
    CreateFrame();
    // Neither the timer nor ID_CHECK_ALL checks a disabled monitor, but ID_CHECK on the selected
    // row does, marked manual.
    m_frame->OnTimer();
    m_frame->OnCommand(ID_CHECK_ALL);
    EXPECT_EQ(s.m_pStatus, nullptr);
    m_frame->GetMonitorList().Select(0);
    m_frame->OnCommand(ID_CHECK);
    ASSERT_NE(s.m_pStatus, nullptr);
    EXPECT_EQ(s.m_pStatus->m_bManual, 1);
}

TEST_F(SchedulerTest, StartingLogsAndTicksAtOnce)
{
    CServer& s = AddMonitor("new.test", "80");
    CreateFrame();
    EXPECT_FALSE(m_frame->IsTimerRunning());
    // Starting arms the timer and sets OPT_MONITORING at once, but the first check waits until the
    // loop runs the posted tick.
    m_frame->OnCommand(ID_START_STOP);
    EXPECT_TRUE(m_frame->IsTimerRunning());
    EXPECT_NE(m_prefs.m_dwOptions & OPT_MONITORING, 0u);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "Started monitoring...")));
    EXPECT_EQ(s.m_pStatus, nullptr);
    m_loop.RunOnce(false);  // the posted first tick
    EXPECT_NE(s.m_pStatus, nullptr);
    EXPECT_EQ(m_services.m_nIcon, static_cast<unsigned>(IDI_STARTED_UP_OK));

    // Applying the same state again changes and logs nothing.
    TakeLog(true);
    m_frame->ApplyMonitoringState();
    EXPECT_TRUE(TakeLog(true).empty());
}

TEST_F(SchedulerTest, StoppingResetsEveryMonitorAndCancelsChecks)
{
    // One monitor has a failed check and one a check in flight, so stopping has both kinds to
    // reset.
    CServer& failing = AddMonitor("failing.test", "80", 3);
    CServer& busy = AddMonitor("busy.test", "80");
    m_prefs.m_dwOptions |= OPT_MONITORING;
    CreateFrame();
    CheckWith(failing, 10061);
    busy.Check(m_prefs, false);
    TakeLog();
    const int nStops = m_services.m_nStops;
    // Stopping logs, then resets each monitor in list order, clearing fail counts and in-flight
    // checks, and m_nStops must rise.
    m_frame->OnCommand(ID_STOP);
    EXPECT_FALSE(m_frame->IsTimerRunning());
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "Stopped monitoring..."), Pair(0, "Resetting all server monitors..."),
                                       Pair(0, "failing.test:80 - Resetting"), Pair(0, "busy.test:80 - Resetting")));
    EXPECT_EQ(failing.m_nFailCount, 0);
    EXPECT_EQ(busy.m_pStatus, nullptr);
    EXPECT_GT(m_services.m_nStops, nStops);
    m_frame->OnCommand(ID_STOP);  // already stopped: nothing
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SchedulerTest, IncompletePilotServerAsksInsteadOfStarting)
{
    m_prefs.m_nConnectionType = CONN_PILOT;
    CreateFrame();
    // Either answer leaves monitoring off; yes only opens the options, no does nothing more; each
    // attempt asks once, so two questions in all.
    for (bool bYes : {false, true}) {
        m_services.m_bAnswerYes = bYes;
        m_services.m_calls.clear();
        m_frame->OnCommand(ID_START_STOP);
        m_loop.RunOnce(false);
        EXPECT_EQ(m_prefs.m_dwOptions & OPT_MONITORING, 0u);
        EXPECT_EQ(m_services.m_calls, bYes ? std::vector<std::string>{"options"} : std::vector<std::string>{});
    }
    ASSERT_EQ(m_services.m_questions.size(), 2u);
    EXPECT_EQ(m_services.m_questions[0].rfind("Before monitoring, you must let Kestrelon know", 0), 0u);
    EXPECT_NE(m_services.m_questions[0].find("Choosing \"No\" will cancel the operation."), std::string::npos);
    EXPECT_TRUE(TakeLog().empty());
}

// With no period the timer never runs, so stopping finds nothing changed and logs no
// "Stopped monitoring..."; starting logs as usual.
TEST_F(SchedulerTest, ZeroPollingPeriodNeverArmsTheTimer)
{
    m_prefs.m_nPollInterval = 0;
    m_prefs.m_dwOptions |= OPT_MONITORING;
    CreateFrame();
    EXPECT_FALSE(m_frame->IsTimerRunning());
    m_frame->OnCommand(ID_STOP);
    m_frame->OnCommand(ID_START);
    // With the timer never armed, only the reset and the start are logged.
    EXPECT_THAT(TakeLog(),
                ElementsAre(Pair(0, "Resetting all server monitors..."), Pair(0, "Started monitoring...")));
    EXPECT_FALSE(m_frame->IsTimerRunning());
}

TEST_F(SchedulerTest, StateIconFollowsMonitoringConnectionAndAlerts)
{
    CreateFrame();
    struct Case {
        bool bStarted;
        int nConnState;
        bool bAllOk;
        unsigned nIcon;
    };
    // Each row sets the monitoring flag, connection state and alert flag, then checks the icon
    // ChooseStateIcon picks.
    for (const Case& c : {Case{true, 0, true, 1054}, Case{true, 0, false, 1054}, Case{true, 1, true, 1055},
                          Case{true, 2, false, 1051}, Case{false, 0, false, 1056}, Case{false, 2, true, 1053},
                          Case{false, 1, false, 1052}}) {
        m_prefs.m_dwOptions = c.bStarted ? (m_prefs.m_dwOptions | OPT_MONITORING) : (m_prefs.m_dwOptions & ~OPT_MONITORING);
        m_prefs.m_nConnState = c.nConnState;
        m_prefs.m_bAllOk = c.bAllOk;
        EXPECT_EQ(m_frame->ChooseStateIcon(), c.nIcon);
    }
}

TEST_F(SchedulerTest, CheckAllAndResetAllWalkTheList)
{
    CServer& a = AddMonitor("a.test", "80");
    CServer& off = AddMonitor("off.test", "80");
    off.m_dwFlags &= ~SRV_ENABLED;
    CreateFrame();
    m_frame->OnCommand(ID_CHECK_ALL);
    // The disabled monitor is skipped by check-all but still reset by reset-all.
    EXPECT_THAT(TakeLog(true), ElementsAre(Pair(0, "Checking all servers..."), Pair(-1, "a.test:80 - Checking")));
    EXPECT_NE(a.m_pStatus, nullptr);
    m_frame->OnCommand(ID_RESET_ALL);
    EXPECT_EQ(a.m_pStatus, nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "Resetting all server monitors..."), Pair(0, "a.test:80 - Resetting"),
                                       Pair(0, "off.test:80 - Resetting")));
    // After the reset the monitors pane reads "1/2".
    EXPECT_EQ(m_frame->GetStatusPaneText(ID_PANE_MONITORS), "1/2");
}
TEST_F(SchedulerTest, StateChangesArePushedOncePerLoopPass)
{
    CServer& s = AddMonitor("a.test");
    CreateFrame();
    // The first pass pushes the window's initial state once.
    m_loop.RunOnce(false);
    const int nAtStart = m_services.m_nStatePushes;
    EXPECT_EQ(nAtStart, 1);  // the first state of the window

    m_frame->OnCommand(ID_START);  // the commands, the monitoring pane and the activity change
    m_loop.RunOnce(false);
    EXPECT_EQ(m_services.m_nStatePushes, nAtStart + 1);
    EXPECT_FALSE(m_frame->IsCommandEnabled(ID_START));

    // A result that changes nothing shown pushes nothing; the end of the check does
    // (the activity pane goes back to idle).
    m_driver.Finish(s.m_pStatus, 0);
    m_loop.RunOnce(false);
    EXPECT_EQ(m_services.m_nStatePushes, nAtStart + 2);
    // After ID_MUTE the next pass pushes nothing, so the count stays two above the start.
    m_frame->OnCommand(ID_MUTE);
    m_loop.RunOnce(false);
    EXPECT_EQ(m_services.m_nStatePushes, nAtStart + 2);
}
}  // namespace

