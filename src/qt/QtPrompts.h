// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <string>
#include <vector>

#include "persistence/DataFilePrompts.h"

// The program's message boxes. Questions wait for their answer in a box of their own
// (Qt's loop, and with it the monitoring, goes on meanwhile); plain messages do not wait
// once the program runs. Tests queue the answers: a queued answer is taken instead of
// showing a box, and every text is recorded.
class CQtPrompts final : public CDataFilePrompts {
public:
    void SetParent(QWidget* pParent) { m_pParent = pParent; }
    // From now on plain messages are shown without waiting for them.
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }

    void ShowMessage(const std::string& text, EIcon icon) override;
    bool AskOkCancel(const std::string& text, EIcon icon) override;
    bool AskYesNo(const std::string& text);

    void QueueAnswer(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    QMessageBox::StandardButton Show(const std::string& text, QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons, bool bWait);

    QPointer<QWidget> m_pParent;
    bool m_bRunning = false;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<std::string> m_texts;
};
