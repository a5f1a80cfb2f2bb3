// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppSession.h"
#include "engine/ServerStatus.h"
#include "platform/EventLoop.h"
#include "settings/AppPrefs.h"
#include "support/FakeProbeDriver.h"
#include "support/ManualClock.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/TestMonitor.h"
#include "support/TestSession.h"
#include "ui/MainFrame.h"

// The monitoring core as the program's session assembles it, with a manual clock, a
// network that answers on request and recorded side effects. Log events are kept as
// (level, text).
class MonitorFixture : public ::testing::Test {
protected:
    MonitorFixture()
    {
        m_driver.m_pTickAdvance = &m_clock.m_nTick;
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
    }

    // Adds a monitor of host:port (enabled) before the window is created.
    CServer& AddMonitor(const std::string& host, const std::string& port = "80", int nAlertAfter = 1)
    {
        return AddTestMonitor(m_prefs, host, port, nAlertAfter);
    }
    void CreateFrame()
    {
        m_session.OpenMainFrame();
        m_frame = m_session.MainFrame();
        m_log.clear();
    }
    // Starts a manual check and ends it with nCode.
    void CheckWith(CServer& s, int nCode)
    {
        s.Check(m_prefs, true);
        ASSERT_NE(s.m_pStatus, nullptr);
        m_driver.Finish(s.m_pStatus, nCode);
        ASSERT_EQ(s.m_pStatus, nullptr);
    }
    // The events logged since the last call, without the transient ones.
    std::vector<std::pair<int, std::string>> TakeLog(bool bWithTransient = false)
    {
        std::vector<std::pair<int, std::string>> out;
        for (auto& entry : m_log)
            if (bWithTransient || entry.first != -1)
                out.push_back(entry);
        m_log.clear();
        return out;
    }

    CTempDir m_dir;
    CEventLoop m_loop;
    CManualClock m_clock;
    CFakeProbeDriver m_driver;
    CRecordingServices m_services;
    std::vector<std::pair<int, std::string>> m_log;
    CAppSession m_session{TestSessionHosts(m_services, [this](int nLevel, const std::string& text) {
                              m_log.emplace_back(nLevel, text);
                          }),
                          TestSessionConfig(m_dir.Path(), m_loop, m_clock, &m_driver, &m_services)};
    CAppPrefs& m_prefs = m_session.Prefs();
    CMainFrame* m_frame = nullptr;  // after CreateFrame
};

using LogLines = std::vector<std::pair<int, std::string>>;
