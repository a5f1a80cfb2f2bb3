// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"

using ::testing::ElementsAre;

namespace {
constexpr int kRefused = 10061;

class AlertDispatchTest : public MonitorFixture {};

TEST_F(AlertDispatchTest, OneWindowAndOneSoundUntilEveryMonitorIsOk)
{
    CServer& a = AddMonitor("192.0.2.7", "25");
    CServer& b = AddMonitor("192.0.2.8", "110");
    // The global settings (message box on by default), a looping sound whose name is
    // expanded against them: the pilot server's host, not the failing monitor's.
    CServer& settings = m_prefs.m_globalServer;
    settings.m_strHost = "pilot.test";
    settings.m_listSounds.GetHead()->m_dwFlags = SOUND_ENABLED | SOUND_REPEAT;
    settings.m_listSounds.GetHead()->m_strFile = "/sounds/%h.wav";
    CreateFrame();

    CheckWith(a, kRefused);
    CheckWith(b, kRefused);
    const std::string textB = "ALERT!\nServer: \t192.0.2.8:110\nError:  \tConnection refused";
    EXPECT_THAT(m_services.m_calls,
                ElementsAre("alert window ALERT!\nServer: \t192.0.2.7:25\nError:  \tConnection refused",
                            "play /sounds/pilot.test.wav loop", "alert window " + textB,
                            "play /sounds/pilot.test.wav loop"));
    EXPECT_TRUE(m_prefs.m_dlgStatus.IsOpen());
    EXPECT_EQ(m_prefs.m_dlgStatus.GetText(), textB);

    m_services.m_calls.clear();
    const int nStops = m_services.m_nStops;
    CheckWith(a, 0);  // b is still in alert: the sound and the window stay
    EXPECT_TRUE(m_services.m_calls.empty());
    EXPECT_EQ(m_services.m_nStops, nStops);
    EXPECT_TRUE(m_prefs.m_dlgStatus.IsOpen());

    CheckWith(b, 0);
    EXPECT_THAT(m_services.m_calls, ElementsAre("alert window closed"));
    EXPECT_GT(m_services.m_nStops, nStops);
    EXPECT_FALSE(m_prefs.m_dlgStatus.IsOpen());
}
}  // namespace
