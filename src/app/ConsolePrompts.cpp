// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConsolePrompts.h"

void CConsolePrompts::ShowMessage(const std::string& text, EIcon /*icon*/)
{
    std::fprintf(m_pErr, "%s\n", text.c_str());
    std::fflush(m_pErr);
}

bool CConsolePrompts::AskOkCancel(const std::string& text, EIcon /*icon*/)
{
    // The fixed answer is printed after the question, so the output records which way the data
    // file prompt went.
    std::fprintf(m_pErr, "%s\n(answered %s)\n", text.c_str(), m_bAnswerOk ? "OK" : "Cancel");
    std::fflush(m_pErr);
    return m_bAnswerOk;
}
