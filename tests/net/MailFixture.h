// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "alerts/DesktopAlertServices.h"
#include "alerts/Smtp.h"
#include "alerts/SmtpContext.h"
#include "app/AppSession.h"
#include "net/NetFixture.h"
#include "settings/AppPrefs.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "ui/MainFrame.h"

// Mail dialogues on the test's network, run by the session's desktop alert services
// with the main window open; its log lines (level 0 and up) are kept.
class MailFixture : public NetFixture {
protected:
    static constexpr const char* kFrom = "alerts@kestrelon.test";

    // The session is built first, as a member initializer, so the main window opens with the
    // defaults set below. Lines logged while it opens are then dropped.
    MailFixture()
    {
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
        m_session.OpenMainFrame();
        // Clearing the log leaves only what each test's own dialogues write for TakeLog.
        m_log.clear();
        // A 400 ms reply time-out keeps the silent-server cases short, well inside
        // WaitForDialogues' default 5000 ms.
        m_smtp.m_nReplyTimeoutMs = 400;
    }

    void Send(const std::string& server, const std::string& to, const std::string& subject = "Alert",
              const std::string& body = "Body", bool bAuth = false, const std::string& user = "",
              const std::string& password = "")
    {
        // m_pSlot receives the running dialogue's socket. The tests expect it to be non-null right
        // after the call and back at null once the dialogue ends.
        CSMTP::SendMail(m_smtp, &m_pSlot, server, kFrom, to, subject, body, bAuth, user, password);
    }
    // Runs the loop until every dialogue has ended.
    bool WaitForDialogues(unsigned nMs = 5000)
    {
        // Returns false when dialogues are still running after nMs.
        return RunUntil([this] { return m_smtp.RunningCount() == 0; }, nMs);
    }
    std::vector<std::string> TakeLog()
    {
        // Clearing after the move leaves m_log empty and usable for further lines, whatever state
        // the move left it in.
        auto out = std::move(m_log);
        m_log.clear();
        return out;
    }

    CTempDir m_dir;
    CRecordingServices m_host;
    std::vector<std::string> m_log;
    // m_host and m_log are declared above m_session, so they exist when the session and its log
    // callback are built.
    CAppSession m_session{TestSessionHosts(m_host,
                                           [this](int nLevel, const std::string& text) {
                                               // Lines at level -1 are dropped. Every other level
                                               // is kept, without the level itself.
                                               if (nLevel != -1)
                                                   m_log.push_back(text);
                                           }),
                          TestSessionConfig(m_dir.Path(), m_loop, m_clock, &m_driver, nullptr)};
    CAppPrefs& m_prefs = m_session.Prefs();
    CDesktopAlertServices& m_services = *m_session.DesktopAlerts();
    CSmtpContext& m_smtp = m_services.GetSmtpContext();
    CSMTP* m_pSlot = nullptr;
};
