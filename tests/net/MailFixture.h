// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "alerts/Smtp.h"
#include "alerts/SmtpContext.h"
#include "net/NetFixture.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/MainFrame.h"

// Mail dialogues on the test's network, told to the main window, whose log lines
// (level 0 and up) are kept.
class MailFixture : public NetFixture {
protected:
    static constexpr const char* kFrom = "alerts@kestrelon.test";

    MailFixture() : m_root(m_dir.Path() + "/registry.reg", "HKEY_CURRENT_USER"), m_prefs(m_root, m_clock)
    {
        m_prefs.m_eventLog.m_fnEcho = [this](int nLevel, const std::string& text, const std::string&) {
            if (nLevel != -1)
                m_log.push_back(text);
        };
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
        m_pFrame = std::make_unique<CMainFrame>(m_prefs, m_loop, m_host);
        m_pFrame->Create();
        m_log.clear();
        m_smtp.m_ppSink = &m_prefs.m_pSocketSink;
        m_smtp.m_nReplyTimeoutMs = 400;
    }
    ~MailFixture() override
    {
        if (m_pFrame)
            m_pFrame->Destroy();
    }

    void Send(const std::string& server, const std::string& to, const std::string& subject = "Alert",
              const std::string& body = "Body", bool bAuth = false, const std::string& user = "",
              const std::string& password = "")
    {
        CSMTP::SendMail(m_smtp, &m_pSlot, server, kFrom, to, subject, body, bAuth, user, password);
    }
    // Runs the loop until every dialogue has ended.
    bool WaitForDialogues(unsigned nMs = 5000)
    {
        return RunUntil([this] { return m_smtp.RunningCount() == 0; }, nMs);
    }
    std::vector<std::string> TakeLog()
    {
        auto out = std::move(m_log);
        m_log.clear();
        return out;
    }

    CTempDir m_dir;
    CRegStore m_root;
    CRecordingServices m_host;
    CAppPrefs m_prefs;
    std::unique_ptr<CMainFrame> m_pFrame;
    CSmtpContext m_smtp{m_loop, m_resolver};
    CSMTP* m_pSlot = nullptr;
    std::vector<std::string> m_log;
};
