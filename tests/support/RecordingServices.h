// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "alerts/AlertServices.h"
#include "alerts/DlgStatus.h"
#include "engine/Server.h"
#include "ui/MainFrameHost.h"

// Records what alerts and the main window were asked to do.
class CRecordingServices final : public CAlertServices, public CMainFrameHost, public CAlertWindowHost {
public:
    int PlaySound(const std::string& file, bool bLoop) override
    {
        m_calls.push_back(std::string("play ") + file + (bLoop ? " loop" : ""));
        return 0;
    }
    void StopSound() override { ++m_nStops; }
    int ShellOpen(const std::string& target) override
    {
        m_calls.push_back("open " + target);
        return m_nOpenError;
    }
    void SendAlertMail(const CServer& monitor) override { m_calls.push_back("mail " + monitor.GetLabel()); }

    void SetStateIcon(unsigned nIconId) override { m_nIcon = nIconId; }
    void ShowMainWindow(bool bShow) override { m_calls.push_back(bShow ? "show window" : "hide window"); }
    bool AskYesNo(const std::string& text) override
    {
        m_questions.push_back(text);
        return m_bAnswerYes;
    }
    void OpenOptions() override { m_calls.push_back("options"); }
    bool EditMonitor(CServer& server) override
    {
        m_calls.push_back("edit");
        m_bEditingSeen = (server.m_dwFlags & SRV_EDITING) != 0;
        return m_bEditOk;
    }
    void Beep() override { m_calls.push_back("beep"); }

    void ShowAlertWindow(const std::string& text) override { m_calls.push_back("alert window " + text); }
    void CloseAlertWindow() override { m_calls.push_back("alert window closed"); }

    std::vector<std::string> m_calls;
    std::vector<std::string> m_questions;
    int m_nStops = 0;
    int m_nOpenError = 0;
    unsigned m_nIcon = 0;
    bool m_bAnswerYes = false;
    bool m_bEditOk = true;
    bool m_bEditingSeen = false;
};
