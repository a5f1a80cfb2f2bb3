// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/AlertWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Version.h"
#include "qt/Icons.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kCancelClose = 25255;
}

CAlertWindow::CAlertWindow(CDlgStatus& status, QWidget* pParent)
    : QDialog(pParent), m_status(status), m_pText(new QLabel(this)), m_pClose(new QPushButton(this))
{
    setObjectName(QStringLiteral("alertWindow"));
    setWindowTitle(QString::fromUtf8(kestrelon::version::kAppName));
    setModal(false);
    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("alertIcon"));
    pIcon->setPixmap(Icons::WarningIcon().pixmap(32, 32));
    pIcon->setAccessibleName(QStringLiteral("Warning"));
    pIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pText->setObjectName(QStringLiteral("alertText"));
    m_pText->setTextFormat(Qt::RichText);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setMinimumWidth(300);
    m_pClose->setObjectName(QStringLiteral("alertClose"));
    m_pClose->setText(QString::fromStdString(LoadStringLine(kCancelClose, 1)));
    m_pClose->setDefault(true);
    // Clicking Close rejects the dialog, which reaches done() below and so tells the status that
    // the user closed the window.
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pIcon, 0, Qt::AlignTop);
    pTop->addSpacing(8);
    pTop->addWidget(m_pText, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pClose, 0, Qt::AlignHCenter);
    // The window's size follows its size hint, so each new text resizes it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAlertWindow::Text() const
{
    return m_strText;
}

void CAlertWindow::ShowAlertWindow(const std::string& text)
{
    // Tabs line the values up in the message: its lines become the rows of a table.
    const QString message = QString::fromStdString(text);
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        const qsizetype nTab = line.indexOf(QLatin1Char('\t'));
        // A line without a tab spans both columns. With a tab, the text before the first tab,
        // trimmed, is the label, and everything after that tab is the value. Example:
        // "Server:\tmail" gives the cells "Server:" and "mail".
        if (nTab < 0)
            html += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>").arg(line.toHtmlEscaped());
        else
            html += QStringLiteral("<tr><td>%1</td><td style=\"padding-left:8px\">%2</td></tr>")
                        .arg(line.left(nTab).trimmed().toHtmlEscaped(), line.mid(nTab + 1).toHtmlEscaped());
    }
    m_pText->setText(html + QStringLiteral("</table>"));
    m_strText = message;
    // The screen reader's name uses spaces where the message has tabs.
    m_pText->setAccessibleName(QString(message).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    // Only a hidden window is sized and centred on the primary screen; a window already shown
    // keeps its place and only its text changes.
    if (!isVisible()) {
        adjustSize();
        if (QScreen* pScreen = QGuiApplication::primaryScreen())
            move(pScreen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
    activateWindow();
}

void CAlertWindow::CloseAlertWindow()
{
    // The flag stops done() from reporting a close the program made itself. It is set only for the
    // length of this call.
    m_bClosingByProgram = true;
    QDialog::done(Rejected);
    m_bClosingByProgram = false;
}

void CAlertWindow::done(int nResult)
{
    QDialog::done(nResult);
    // The Close button, Esc and the close box all arrive here. Only those user closes, and not
    // CloseAlertWindow, tell the status.
    if (!m_bClosingByProgram)
        m_status.OnClosed();
}
