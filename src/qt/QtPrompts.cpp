// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/QtPrompts.h"

#include "Version.h"

namespace {
// Exclamation, and any value the switch does not list, falls through to Warning after the switch.
QMessageBox::Icon ToQt(CDataFilePrompts::EIcon icon)
{
    switch (icon) {
    case CDataFilePrompts::EIcon::error: return QMessageBox::Critical;
    case CDataFilePrompts::EIcon::information: return QMessageBox::Information;
    case CDataFilePrompts::EIcon::exclamation: break;
    }
    return QMessageBox::Warning;
}
}  // namespace

void CQtPrompts::ShowMessage(const std::string& text, EIcon icon)
{
    // Before SetRunning(true) the message waits for its OK; afterwards it is opened and the call
    // returns at once.
    Show(text, ToQt(icon), QMessageBox::Ok, !m_bRunning);
}

bool CQtPrompts::AskOkCancel(const std::string& text, EIcon icon)
{
    // Always waits, whether running or not, so the answer is known on return; Cancel gives false.
    return Show(text, ToQt(icon), QMessageBox::Ok | QMessageBox::Cancel, true) == QMessageBox::Ok;
}

void CQtPrompts::AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer)
{
    // A queued or waited-for answer comes back here and reaches onAnswer below; a box opened
    // without waiting returns NoButton and answers later through the completion instead, so
    // onAnswer is reached by one path, not both.
    const auto answer = Show(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, !m_bRunning,
                             [onAnswer](QMessageBox::StandardButton button) { onAnswer(button == QMessageBox::Yes); });
    if (answer != QMessageBox::NoButton)
        onAnswer(answer == QMessageBox::Yes);
}

QMessageBox::StandardButton CQtPrompts::Show(const std::string& text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons, bool bWait,
                                             std::function<void(QMessageBox::StandardButton)> onDone)
{
    // Every text is recorded, including those answered from the queue, so a test can check what
    // would have been shown.
    m_texts.push_back(text);
    // Queued answers are taken in the order they were queued, one per prompt, and no box is shown
    // for them.
    if (!m_answers.empty()) {
        const QMessageBox::StandardButton answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    auto* pBox = new QMessageBox(icon, QString::fromUtf8(kestrelon::version::kAppName), QString::fromStdString(text),
                                 buttons, m_pParent);
    pBox->setObjectName(QStringLiteral("messageBox"));
    // Plain text, so a message that looks like markup is shown as written.
    pBox->setTextFormat(Qt::PlainText);
    // A box opened without waiting deletes itself on close and hands its result to onDone, if one
    // was given.
    if (!bWait) {
        pBox->setAttribute(Qt::WA_DeleteOnClose);
        if (onDone)
            QObject::connect(pBox, &QMessageBox::finished, [onDone](int nResult) {
                onDone(static_cast<QMessageBox::StandardButton>(nResult));
            });
        pBox->open();
        return QMessageBox::NoButton;
    }
    // exec runs a nested event loop until the box closes; for a box with standard buttons its
    // result is the button chosen.
    const auto answer = static_cast<QMessageBox::StandardButton>(pBox->exec());
    delete pBox;
    return answer;
}
