// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <deque>
#include <vector>

#include "qt/sheets/SheetPrompts.h"

// The sheets' prompts answered from queues: messages are recorded, questions take the
// next answer (Cancel when none is left), file dialogs the next path (cancelled when
// none is left). Requests are recorded too.
class CQueuedPrompts final : public CSheetPrompts {
public:
    void ShowMessage(QWidget*, const QString& strText, EIcon eIcon, std::function<void()> done) override
    {
        m_messages.push_back(strText);
        m_icons.push_back(eIcon);
        if (done)
            done();
    }
    void AskOkCancel(QWidget*, const QString& strText, EIcon, std::function<void(bool)> done) override
    {
        m_messages.push_back(strText);
        bool bOk = false;
        if (!m_answers.empty()) {
            bOk = m_answers.front();
            m_answers.pop_front();
        }
        done(bOk);
    }
    void ChooseFile(QWidget*, const CFileRequest& request, std::function<void(const QString&)> done) override
    {
        m_requests.push_back(request);
        QString path;
        if (!m_files.empty()) {
            path = m_files.front();
            m_files.pop_front();
        }
        done(path);
    }

    std::vector<QString> m_messages;
    std::vector<EIcon> m_icons;
    std::vector<CFileRequest> m_requests;
    std::deque<bool> m_answers;
    std::deque<QString> m_files;
};
