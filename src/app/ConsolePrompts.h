// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>

#include "persistence/DataFilePrompts.h"

// The data file's message boxes without a display: printed to standard error. The
// recovery question is answered Cancel, which ends the program and touches nothing,
// unless the user asked beforehand for OK.
class CConsolePrompts final : public CDataFilePrompts {
public:
    CConsolePrompts(std::FILE* pErr, bool bAnswerOk) : m_pErr(pErr), m_bAnswerOk(bAnswerOk) {}

    void ShowMessage(const std::string& text, EIcon icon) override;
    bool AskOkCancel(const std::string& text, EIcon icon) override;

private:
    std::FILE* m_pErr;
    bool m_bAnswerOk;
};
