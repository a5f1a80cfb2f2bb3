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
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setMinimumWidth(300);
    m_pClose->setObjectName(QStringLiteral("alertClose"));
    m_pClose->setText(QString::fromStdString(LoadStringLine(kCancelClose, 1)));
    m_pClose->setDefault(true);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pIcon, 0, Qt::AlignTop);
    pTop->addSpacing(8);
    pTop->addWidget(m_pText, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pClose, 0, Qt::AlignHCenter);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAlertWindow::Text() const
{
    return m_pText->text();
}

void CAlertWindow::ShowAlertWindow(const std::string& text)
{
    // Tabs line the values up in the message; a label shows them as blanks, so the
    // labels are padded instead.
    QString message = QString::fromStdString(text);
    message.replace(QLatin1Char('\t'), QStringLiteral("  "));
    m_pText->setText(message);
    m_pText->setAccessibleName(message);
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
    m_bClosingByProgram = true;
    QDialog::done(Rejected);
    m_bClosingByProgram = false;
}

void CAlertWindow::done(int nResult)
{
    QDialog::done(nResult);
    if (!m_bClosingByProgram)
        m_status.OnClosed();
}
