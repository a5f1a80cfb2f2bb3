// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "alerts/DlgStatus.h"
#include "ui/MainFrameHost.h"

// The main window's host when there is no display: log lines go to standard output,
// alert messages and questions to standard error, and every question gets the safe
// answer.
class CConsoleHost final : public CMainFrameHost, public CAlertWindowHost {
public:
    CConsoleHost(std::FILE* pOut, std::FILE* pErr, bool bVerbose) : m_pOut(pOut), m_pErr(pErr), m_bVerbose(bVerbose) {}

    // One finished log line; transient lines only when verbose.
    void PrintLogLine(int nLevel, const std::string& line);

    void SetStateIcon(unsigned /*nIconId*/) override {}
    void ShowMainWindow(bool /*bShow*/) override {}
    // Printed, and answered No at once.
    void AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer) override;
    void OpenOptions() override {}
    // There is no sheet: closed at once as cancelled.
    void EditMonitor(CServer& /*server*/, std::function<void(bool bOk)> onClosed) override { onClosed(false); }
    void Beep() override {}

    void ShowAlertWindow(const std::string& text) override;
    void CloseAlertWindow() override {}

private:
    std::FILE* m_pOut;
    std::FILE* m_pErr;
    bool m_bVerbose;
};
