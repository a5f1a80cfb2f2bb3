// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConsoleHost.h"

void CConsoleHost::PrintLogLine(int nLevel, const std::string& line)
{
    // Level -1 marks transient lines, which are printed only in verbose mode.
    if (nLevel == -1 && !m_bVerbose)
        return;
    std::fprintf(m_pOut, "%s\n", line.c_str());
    std::fflush(m_pOut);
}

void CConsoleHost::AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer)
{
    std::fprintf(m_pErr, "%s\n(answered No)\n", text.c_str());
    std::fflush(m_pErr);
    // The callback runs before AskYesNo returns.
    onAnswer(false);
}

void CConsoleHost::ShowAlertWindow(const std::string& text)
{
    std::fprintf(m_pErr, "%s\n", text.c_str());
    std::fflush(m_pErr);
}
