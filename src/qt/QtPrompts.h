// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "persistence/DataFilePrompts.h"

// The program's message boxes. Once the program runs, none of them waits: a question
// hands its answer to a completion when the person has chosen. The data file's questions
// at start-up, before the loop runs, wait for their answer. Tests queue the answers: a
// queued answer is taken at once instead of showing a box, and every text is recorded.
class CQtPrompts final : public CDataFilePrompts {
public:
    void SetParent(QWidget* pParent) { m_pParent = pParent; }
    // From now on plain messages are shown without waiting for them.
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }

    void ShowMessage(const std::string& text, EIcon icon) override;
    bool AskOkCancel(const std::string& text, EIcon icon) override;
    void AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer);

    void QueueAnswer(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    // The answer (a queued one, or from a box that waits), or NoButton when the box was
    // opened without waiting; onDone then gets the answer.
    QMessageBox::StandardButton Show(const std::string& text, QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons, bool bWait,
                                     std::function<void(QMessageBox::StandardButton)> onDone = {});

    QPointer<QWidget> m_pParent;
    bool m_bRunning = false;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<std::string> m_texts;
};
