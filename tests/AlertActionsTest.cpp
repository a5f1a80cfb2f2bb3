// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alerts/AlertServices.h"
#include "alerts/Batch.h"
#include "alerts/Email.h"
#include "alerts/SoundEvent.h"
#include "engine/Server.h"
#include "platform/EventLoop.h"
#include "platform/ShellOpener.h"

using ::testing::ElementsAre;

namespace {
// Records what the actions asked for; opens for real when given an opener.
class CActionServices final : public CAlertServices {
public:
    // Logs the file, with " loop" when looping, and returns the configured error, which stays 0
    // unless a test sets it.
    int PlaySound(const std::string& file, bool bLoop) override
    {
        m_calls.push_back("play " + file + (bLoop ? " loop" : ""));
        return m_nSoundError;
    }
    void StopSound() override {}
    // Without an opener nothing is opened and 0 is returned.
    int ShellOpen(const std::string& target) override
    {
        m_calls.push_back("open " + target);
        return m_pOpener ? m_pOpener->Open(target) : 0;
    }
    void SendAlertMail(const CAlertSubject&) override {}

    CShellOpener* m_pOpener = nullptr;
    int m_nSoundError = 0;
    std::vector<std::string> m_calls;
};

class AlertActionsTest : public ::testing::Test {
protected:
    // The monitor is failing (not OK, one failure) and the settings record has another host and
    // port, so each expansion shows which record it used.
    AlertActionsTest()
    {
        m_monitor.m_strHost = "192.0.2.7";
        m_monitor.m_strPort = "25";
        m_monitor.m_bOk = 0;
        m_monitor.m_nFailCount = 1;
        m_settings.m_strHost = "pilot.test";
        m_settings.m_strPort = "80";
    }

    CServer m_monitor;   // the failing one
    CServer m_settings;  // the alert settings in use (the global record)
    CActionServices m_services;
    std::string m_strError;
};

TEST_F(AlertActionsTest, OpenExpandsAgainstTheFailingMonitor)
{
    CBatch batch;
    batch.m_dwFlags = BATCH_ENABLED;
    batch.m_strFile = "http://%h:%p/status?%S";
    // %h and %p take the failing monitor's host and port, and %S gives KO because m_bOk is 0.
    EXPECT_TRUE(batch.Execute(m_services, m_strError, m_monitor, false, BATCH_ENABLED));
    EXPECT_THAT(m_services.m_calls, ElementsAre("open http://192.0.2.7:25/status?KO"));
}

TEST_F(AlertActionsTest, OpenNeedsItsBitUnlessForced)
{
    CBatch batch;
    batch.m_dwFlags = BATCH_REPEAT;
    batch.m_strFile = "x";
    // A batch whose flags lack the required bit still returns true but opens nothing; forced with
    // a required mask of 0, it opens.
    EXPECT_TRUE(batch.Execute(m_services, m_strError, m_monitor, false, BATCH_ENABLED));
    EXPECT_TRUE(m_services.m_calls.empty());
    EXPECT_TRUE(batch.Execute(m_services, m_strError, m_monitor, true, 0));
    EXPECT_THAT(m_services.m_calls, ElementsAre("open x"));
}

TEST_F(AlertActionsTest, ExpandedPathIsCutAtItsBuffer)
{
    m_monitor.m_strHost = std::string(600, 'h');
    CBatch batch;
    batch.m_strFile = "/%h";
    batch.Execute(m_services, m_strError, m_monitor, true, 0);
    ASSERT_EQ(m_services.m_calls.size(), 1u);
    // The 600-character host is cut, so the opened target is the slash followed by 518 characters.
    EXPECT_EQ(m_services.m_calls[0], "open /" + std::string(518, 'h'));
}

TEST_F(AlertActionsTest, AnAddressNothingHandlesGivesTheNoApplicationError)
{
    // A real opener on a real loop is used, so the error text comes from the opener's actual
    // result.
    CEventLoop loop;
    CShellOpener opener(loop);
    m_services.m_pOpener = &opener;
    CBatch batch;
    batch.m_strFile = "kestrelon-test-nothing://%h/";
    EXPECT_FALSE(batch.Execute(m_services, m_strError, m_monitor, true, 0));
    EXPECT_EQ(m_strError, "Error #1155: No application is associated with the specified file for this operation.");
}

TEST_F(AlertActionsTest, SoundExpandsAgainstTheAlertSettings)
{
    CSoundEvent sound;
    sound.m_dwFlags = SOUND_ENABLED | SOUND_REPEAT;
    sound.m_strFile = "/sounds/%h-%p.wav";
    EXPECT_EQ(sound.Play(m_services, m_settings), 0);
    // With the flags cleared, Test still plays the file once without looping, as the second logged
    // call shows.
    sound.m_dwFlags = 0;  // the Test button plays whatever the flags say
    EXPECT_TRUE(sound.Test(m_services, m_settings, m_strError));
    EXPECT_THAT(m_services.m_calls,
                ElementsAre("play /sounds/pilot.test-80.wav loop", "play /sounds/pilot.test-80.wav"));
}

TEST_F(AlertActionsTest, SoundTestReportsARefusal)
{
    // A non-zero return from PlaySound makes Test fail, with the code and its system text as the
    // error.
    m_services.m_nSoundError = 21;
    CSoundEvent sound;
    EXPECT_FALSE(sound.Test(m_services, m_settings, m_strError));
    EXPECT_EQ(m_strError, "Error #21: The device is not ready.");
}

TEST_F(AlertActionsTest, MailPreviewShowsTheExpandedMessage)
{
    CEmail email;
    email.m_strFrom = "alerts@%c";
    email.m_strTo = "ops@kestrelon.test; oncall@kestrelon.test";
    email.m_strSubject = "%h is %S";
    email.m_strBody = "Error %e\r\n100%%";
    // The buffer is zero-filled and read with one byte less than its size, so the name stays
    // terminated even if it is cut.
    char host[300] = {};
    gethostname(host, sizeof host - 1);
    // %c expands to this machine's host name, %% to a single percent sign, and %e to 0 here.
    EXPECT_EQ(email.GetPreviewText(m_monitor), std::string("FROM: alerts@") + host +
                                                   "\nTO: ops@kestrelon.test; oncall@kestrelon.test\n"
                                                   "SUBJECT: 192.0.2.7 is KO\nMESSAGE: \nError 0\r\n100%");
}
}  // namespace
