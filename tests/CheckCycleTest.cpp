// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {
// kRefused is the result the log shows as "Connection refused". kCancelled is the one that only
// moves the last-check time.
constexpr int kRefused = 10061;
constexpr int kCancelled = 10004;

// The fixture supplies m_prefs, the fake services, clock and probe driver, and helpers that add
// monitors, run checks and take the log.
class CheckCycleTest : public MonitorFixture {};

// With a threshold of 3, the first two refusals are logged as plain failures. The third becomes
// the alert, followed by "Alert!", the alert window and the begin mail. The fourth keeps counting
// past the threshold ("4/3") without another window or mail.
TEST_F(CheckCycleTest, AlertAfterThreeFailuresThenRecovery)
{
    CServer& s = AddMonitor("192.0.2.7", "25", 3);
    s.m_strDescription = "Mail";
    m_prefs.m_globalServer.m_dwFlags |= SRV_MAIL_ON_BEGIN | SRV_MAIL_ON_END;
    CreateFrame();

    for (int i = 0; i < 4; ++i)
        CheckWith(s, kRefused);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "192.0.2.7:25 - Mail - Failed 1/3 - Connection refused"),
                                       Pair(0, "192.0.2.7:25 - Mail - Failed 2/3 - Connection refused"),
                                       Pair(1, "192.0.2.7:25 - Mail - Failed (alert) 3/3 - Connection refused"),
                                       Pair(0, "Alert!"), Pair(0, "192.0.2.7:25 - Mail - E-mailing"),
                                       Pair(0, "192.0.2.7:25 - Mail - Failed (alert) 4/3 - Connection refused")));
    EXPECT_THAT(m_services.m_calls,
                ElementsAre("alert window ALERT!\nServer: \t192.0.2.7:25 - Mail\nError:  \tConnection refused",
                            "mail 192.0.2.7:25 - Mail"));
    // While alerting, the status image is 2, m_bAllOk is 0 and the status tip begins with the
    // alert start time and the monitor's address.
    EXPECT_EQ(s.GetStatusImage(), 2);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    EXPECT_EQ(m_prefs.m_strStatusTip.rfind("Kestrelon Alert: " + s.m_dtAlertStart.Format("%c") + ": 192.0.2.7:25", 0),
              0u);

    // Clearing m_calls and noting m_nStops isolates what the recovery alone does: it closes the
    // window, sends the end mail, stops something and restores the idle tip. The counters keep the
    // whole run: 1 alert, 4 failures out of 5 checks.
    m_services.m_calls.clear();
    const int nStopsBefore = m_services.m_nStops;
    CheckWith(s, 0);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(1, "192.0.2.7:25 - Mail - OK (again)"),
                                       Pair(0, "192.0.2.7:25 - Mail - E-mailing")));
    EXPECT_THAT(m_services.m_calls, ElementsAre("alert window closed", "mail 192.0.2.7:25 - Mail"));
    EXPECT_GT(m_services.m_nStops, nStopsBefore);
    EXPECT_EQ(m_prefs.m_strStatusTip, "Olvar Zavodivov Kestrelon\nInternet services monitor");
    EXPECT_EQ(s.m_nAlerts, 1);
    EXPECT_EQ(s.m_nRunAlerts, 1);
    EXPECT_EQ(s.m_nFailures, 4);
    EXPECT_EQ(s.m_nChecks, 5);

    // Only the first success after failures is logged "OK (again)"; the next is plain "OK".
    CheckWith(s, 0);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "192.0.2.7:25 - Mail - OK")));
}

// Two failures stay below the threshold of 3, so no alert ever starts. Recovery therefore ends
// none and sends no end mail even with SRV_MAIL_ON_END set.
TEST_F(CheckCycleTest, RecoveryBelowThresholdSendsNoEndMail)
{
    CServer& s = AddMonitor("example.test", "80", 3);
    m_prefs.m_globalServer.m_dwFlags |= SRV_MAIL_ON_END;
    CreateFrame();
    CheckWith(s, kRefused);
    CheckWith(s, kRefused);
    TakeLog();
    CheckWith(s, 0);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(1, "example.test:80 - OK (again)")));
    EXPECT_EQ(s.m_bAlertEnded, 0);
    EXPECT_EQ(s.m_nAlerts, 0);
}

// The threshold is lowered after three failures, so the fourth fails as an alert ("4/2") and
// raises it. Still, m_nAlerts stays 0 and no alert start time is set.
TEST_F(CheckCycleTest, LoweredThresholdAlertsWithoutCountingAnAlert)
{
    CServer& s = AddMonitor("example.test", "80", 5);
    CreateFrame();
    CheckWith(s, kRefused);
    CheckWith(s, kRefused);
    CheckWith(s, kRefused);
    s.m_nAlertAfter = 2;
    TakeLog();
    CheckWith(s, kRefused);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(1, "example.test:80 - Failed (alert) 4/2 - Connection refused"),
                                       Pair(0, "Alert!")));
    EXPECT_EQ(s.m_nAlerts, 0);
    EXPECT_FALSE(s.m_dtAlertStart.IsValid());
    EXPECT_EQ(s.m_bAlertRaised, 1);
}

// The batch runs on the alert's first failure only when enabled. It runs again on the next failure
// only when BATCH_REPEAT is also set, and BATCH_REPEAT alone runs nothing.
TEST_F(CheckCycleTest, RepeatedBatchOnlyWhenEnabledAndRepeating)
{
    struct Case {
        std::uint32_t dwFlags;
        int nOpens;  // over the alert's first and second failure
    };
    for (const Case& c : {Case{0, 0}, Case{BATCH_REPEAT, 0}, Case{BATCH_ENABLED, 1},
                          Case{BATCH_ENABLED | BATCH_REPEAT, 2}}) {
        SCOPED_TRACE(c.dwFlags);
        m_services.m_calls.clear();
        // Fixture state carries across iterations, so each case adds its own monitor named after
        // the flags, and the frame is created only once.
        CServer& s = AddMonitor("h" + std::to_string(c.dwFlags), "80", 1);
        CBatch* pBatch = m_prefs.m_globalServer.m_listBatches.GetHead();
        pBatch->m_dwFlags = c.dwFlags;
        pBatch->m_strFile = "/usr/bin/true";
        // Clearing the global flags keeps mail and similar calls out of the count of opens.
        m_prefs.m_globalServer.m_dwFlags = 0;
        if (!m_prefs.m_pListView)
            CreateFrame();
        CheckWith(s, kRefused);
        CheckWith(s, kRefused);
        EXPECT_EQ(std::count(m_services.m_calls.begin(), m_services.m_calls.end(), "open /usr/bin/true"), c.nOpens);
    }
}

// m_nOpenError makes the fake open fail with that error. The batch error is logged after "Alert!"
// with the error's text.
TEST_F(CheckCycleTest, FailedOpenLogsBatchError)
{
    CServer& s = AddMonitor("example.test", "80", 1);
    m_prefs.m_globalServer.m_dwFlags = 0;
    m_prefs.m_globalServer.m_listBatches.GetHead()->m_dwFlags = BATCH_ENABLED;
    m_services.m_nOpenError = 2;
    CreateFrame();
    CheckWith(s, kRefused);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(1, "example.test:80 - Failed (alert) 1/1 - Connection refused"),
                                       Pair(0, "Alert!"),
                                       Pair(0, "Batch error: Error #2: The system cannot find the file specified.")));
}

// With OPT_GLOBAL_ALERTS cleared, the monitor's own flags and sound list are used. The hidden
// window is shown and marked visible, and the SOUND_REPEAT sound is played looping.
TEST_F(CheckCycleTest, LocalAlertSettingsAndSound)
{
    CServer& s = AddMonitor("example.test", "80", 1);
    m_prefs.m_dwOptions &= ~OPT_GLOBAL_ALERTS;
    s.m_dwFlags = SRV_ENABLED | SRV_SHOW_WINDOW;
    CSoundEvent* pSound = s.m_listSounds.GetHead();
    pSound->m_dwFlags = SOUND_ENABLED | SOUND_REPEAT;
    pSound->m_strFile = "/usr/share/sounds/alert.wav";
    m_prefs.m_bWindowVisible = 0;
    CreateFrame();
    CheckWith(s, kRefused);
    EXPECT_THAT(m_services.m_calls, ElementsAre("show window", "play /usr/share/sounds/alert.wav loop"));
    EXPECT_EQ(m_prefs.m_bWindowVisible, 1);
}

TEST_F(CheckCycleTest, ResetDuringCheckIgnoresTheCancelledResult)
{
    CServer& s = AddMonitor("example.test", "80", 1);
    CreateFrame();
    CheckWith(s, kRefused);
    // A manual Check leaves the probe waiting in the driver until Finish is called, so a reset can
    // happen in between.
    s.Check(m_prefs, true);
    CServerStatus* pProbe = s.m_pStatus;
    ASSERT_TRUE(m_driver.IsWaiting(pProbe));
    TakeLog();

    // Reset cancels the waiting probe and drops m_pStatus. It clears the current failure run but
    // keeps the total m_nFailures.
    s.Reset(m_prefs, true);
    EXPECT_EQ(s.m_pStatus, nullptr);
    EXPECT_FALSE(m_driver.IsWaiting(pProbe));
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "example.test:80 - Resetting")));
    EXPECT_EQ(s.m_bOk, 1);
    EXPECT_EQ(s.m_nFailCount, 0);
    EXPECT_EQ(s.m_nFailures, 1);
    EXPECT_EQ(s.GetStatusImage(), 0);
}

// While SRV_EDITING is set, Check does nothing at all: no probe, no log line, no last-check time
// and no count.
TEST_F(CheckCycleTest, CheckWhileEditingDoesNothing)
{
    CServer& s = AddMonitor("example.test", "80", 1);
    CreateFrame();
    s.m_dwFlags |= SRV_EDITING;
    s.Check(m_prefs, true);
    EXPECT_EQ(s.m_pStatus, nullptr);
    EXPECT_TRUE(TakeLog(true).empty());
    EXPECT_FALSE(s.m_dtLastCheck.IsValid());
    EXPECT_EQ(s.m_nChecks, 0);
}

// An empty host, or a port that does not parse (logged as port 0), is skipped with a log line. It
// still stamps the last-check time but counts no check. A ping monitor ignores its port and really
// checks.
TEST_F(CheckCycleTest, MissingPropertiesAreSkipped)
{
    CServer& noHost = AddMonitor("", "80");
    CServer& badPort = AddMonitor("example.test", "abc");
    CServer& ping = AddMonitor("example.test", "0");
    ping.m_dwFlags |= SRV_PING;
    CreateFrame();
    noHost.Check(m_prefs, true);
    badPort.Check(m_prefs, true);
    ping.Check(m_prefs, true);
    EXPECT_THAT(TakeLog(true), ElementsAre(Pair(0, ":80 - Skipping (missing properties)"),
                                           Pair(0, "example.test:0 - Skipping (missing properties)"),
                                           Pair(-1, "example.test:ping - Checking")));
    EXPECT_TRUE(noHost.m_dtLastCheck.IsValid());
    EXPECT_EQ(noHost.m_nChecks, 0);
    EXPECT_NE(ping.m_pStatus, nullptr);
}

// A second Check while one is pending starts nothing and counts nothing; it only merges in the
// manual flag.
TEST_F(CheckCycleTest, SecondRequestWhileBusyMergesTheManualFlag)
{
    CServer& s = AddMonitor("example.test", "80");
    CreateFrame();
    s.Check(m_prefs, false);
    s.Check(m_prefs, true);
    EXPECT_EQ(s.m_pStatus->m_bManual, 1);
    EXPECT_THAT(TakeLog(), ElementsAre(Pair(0, "example.test:80 - Checking already")));
    EXPECT_EQ(s.m_nChecks, 1);
}

// Results arriving while m_nConnState is 0 are handled by kind. The scheduled one is dropped
// entirely, even its last-check time after five seconds. The manual one is recorded as a failure.
TEST_F(CheckCycleTest, ScheduledResultWhileConnectionDownIsDropped)
{
    CServer& scheduled = AddMonitor("a.test", "80");
    CServer& manual = AddMonitor("b.test", "80");
    CreateFrame();
    scheduled.Check(m_prefs, false);
    manual.Check(m_prefs, true);
    const COleDateTime before = scheduled.m_dtLastCheck;
    m_clock.AdvanceSeconds(5);
    m_prefs.m_nConnState = 0;
    TakeLog();
    m_driver.Finish(scheduled.m_pStatus, kRefused);
    m_driver.Finish(manual.m_pStatus, kRefused);
    EXPECT_EQ(scheduled.m_nFailCount, 0);
    EXPECT_EQ(scheduled.m_dtLastCheck.m_dt, before.m_dt);
    EXPECT_EQ(manual.m_nFailCount, 1);
    EXPECT_EQ(TakeLog().size(), 2u);  // the manual failure and "Alert!"
}

// The round-trip limit is inclusive. 100 ms against a limit of 100 passes, while 101 fails with
// error 1460, which the log renders as the time-out message.
TEST_F(CheckCycleTest, RoundTripLimitIsInclusive)
{
    CServer& s = AddMonitor("example.test", "80", 5);
    s.m_nRttTimeout = 100;
    CreateFrame();
    for (const auto& [nRtt, nExpected] : {std::pair{100, 0}, std::pair{101, 1460}}) {
        s.Check(m_prefs, true);
        m_driver.Finish(s.m_pStatus, 0, static_cast<std::uint64_t>(nRtt));
        EXPECT_EQ(s.m_nLastError, nExpected) << nRtt;
    }
    EXPECT_EQ(TakeLog().back().second,
              "example.test:80 - Failed 1/5 - This operation returned because the time-out period expired");
}

// A cancelled result stamps the last-check time with the clock's current time and changes nothing
// else.
TEST_F(CheckCycleTest, CancelledResultOnlyMovesTheLastCheckTime)
{
    CServer& s = AddMonitor("example.test", "80");
    CreateFrame();
    s.Check(m_prefs, true);
    m_clock.AdvanceSeconds(3);
    m_driver.Finish(s.m_pStatus, kCancelled);
    EXPECT_EQ(s.m_dtLastCheck.m_dt, m_clock.Now().m_dt);
    EXPECT_EQ(s.m_bOk, 1);
    EXPECT_EQ(s.m_nFailures, 0);
    EXPECT_TRUE(TakeLog().empty());
}

// CleanUp destroying the monitor must withdraw its probe from the driver and free the auto-delete
// socket, so the live count goes from 1 to 0.
TEST_F(CheckCycleTest, DeletingAMonitorCancelsItsCheck)
{
    CServer& s = AddMonitor("example.test", "80");
    CreateFrame();
    s.Check(m_prefs, false);
    CServerStatus* pProbe = s.m_pStatus;
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), 1);
    m_prefs.m_listServers.CleanUp();
    EXPECT_FALSE(m_driver.IsWaiting(pProbe));
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), 0);
}

// Without a probe driver, the check fails at once with error 10093 and keeps no status, yet it
// counts as a check.
TEST_F(CheckCycleTest, NoNetworkLayerFailsTheCheck)
{
    CServer& s = AddMonitor("example.test", "80");
    m_prefs.m_pProbeDriver = nullptr;
    CreateFrame();
    s.Check(m_prefs, true);
    EXPECT_EQ(s.m_pStatus, nullptr);
    EXPECT_EQ(s.m_nLastError, 10093);
    EXPECT_EQ(s.m_nChecks, 1);
}
}  // namespace

namespace {
class AllOkTest : public MonitorFixture {};

// All-OK is worked out again only when some monitor's OK state changes; results that
// leave it as it was must not hide a monitor that is still failing.
TEST_F(AllOkTest, FollowsEveryMonitorThroughResultsResetsAndRemoval)
{
    CServer& a = AddMonitor("a.test", "80", 2);
    CServer& b = AddMonitor("b.test", "80", 2);
    CreateFrame();
    CheckWith(a, 10061);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    CheckWith(b, 0);
    CheckWith(b, 0);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    CheckWith(a, 10061);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    a.Reset(m_prefs, true);
    EXPECT_EQ(m_prefs.m_bAllOk, 1);
    CheckWith(b, 10061);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    // Detach hands back ownership and reset destroys b. Removal is not a result, so
    // UpdateAlertState is called explicitly to recompute.
    m_prefs.m_listServers.Detach(&b).reset();
    m_prefs.UpdateAlertState();
    EXPECT_EQ(m_prefs.m_bAllOk, 1);
    CServer* pNew = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
    pNew->m_bOk = 0;  // as a monitor loaded in a failing state would be
    m_prefs.UpdateAlertState();
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
}
}  // namespace
