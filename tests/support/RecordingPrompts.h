// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "persistence/DataFilePrompts.h"

// Keeps every message and question; questions get the answer the test set.
class CRecordingPrompts final : public CDataFilePrompts {
public:
    void ShowMessage(const std::string& text, EIcon icon) override { m_messages.push_back({text, icon, false}); }
    bool AskOkCancel(const std::string& text, EIcon icon) override
    {
        m_messages.push_back({text, icon, true});
        return m_bAnswerOk;
    }

    struct CMessage {
        std::string text;
        EIcon icon;
        bool bQuestion;
    };
    std::vector<CMessage> m_messages;
    bool m_bAnswerOk = false;
};
