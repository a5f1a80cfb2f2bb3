// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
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
        // For example "play a.wav loop" when looping.
        m_calls.push_back(std::string("play ") + file + (bLoop ? " loop" : ""));
        return 0;
    }
    // Stops are only counted and never appear in m_calls.
    void StopSound() override { ++m_nStops; }
    int ShellOpen(const std::string& target) override
    {
        m_calls.push_back("open " + target);
        // Returns whatever error the test set, so a failed open can be simulated.
        return m_nOpenError;
    }
    void SendAlertMail(const CAlertSubject& monitor) override { m_calls.push_back("mail " + monitor.GetLabel()); }

    // Only the most recent icon is kept.
    void SetStateIcon(unsigned nIconId) override { m_nIcon = nIconId; }
    void ShowMainWindow(bool bShow) override { m_calls.push_back(bShow ? "show window" : "hide window"); }
    // Questions and sheets are answered at once, unless m_bDefer keeps the answer in
    // m_pending until the test runs it (as a window answers later, from its own loop).
    void AskYesNo(const std::string& text, std::function<void(bool)> onAnswer) override
    {
        m_questions.push_back(text);
        // The question is recorded at once, but m_bAnswerYes is read only when the answer runs, so
        // a deferred answer uses the value set before the test runs it.
        Answer([this, onAnswer = std::move(onAnswer)] { onAnswer(m_bAnswerYes); });
    }
    void OpenOptions() override { m_calls.push_back("options"); }
    void EditMonitor(CServer& server, std::function<void(bool)> onClosed) override
    {
        m_calls.push_back("edit");
        // Records whether the server carried SRV_EDITING at the moment the editor was opened.
        m_bEditingSeen = (server.m_dwFlags & SRV_EDITING) != 0;
        // Like AskYesNo, m_bEditOk is read when the callback runs, not when the editor opened.
        Answer([this, onClosed = std::move(onClosed)] { onClosed(m_bEditOk); });
    }
    // Counted rather than recorded in m_calls.
    void OnStateChanged() override { ++m_nStatePushes; }
    void Beep() override { m_calls.push_back("beep"); }

    void ShowAlertWindow(const std::string& text) override { m_calls.push_back("alert window " + text); }
    void CloseAlertWindow() override { m_calls.push_back("alert window closed"); }

    void Answer(std::function<void()> answer)
    {
        // Deferred answers are kept in the order they arrive; the test later calls and clears
        // them, which lets it check state while a question is still open.
        if (m_bDefer)
            m_pending.push_back(std::move(answer));
        else
            answer();
    }

    std::vector<std::string> m_calls;
    bool m_bDefer = false;
    std::vector<std::function<void()>> m_pending;
    int m_nStatePushes = 0;
    std::vector<std::string> m_questions;
    int m_nStops = 0;
    int m_nOpenError = 0;
    unsigned m_nIcon = 0;
    bool m_bAnswerYes = false;
    bool m_bEditOk = true;
    bool m_bEditingSeen = false;
};
