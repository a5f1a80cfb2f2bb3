// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/HelpWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "Version.h"
#include "qt/Icons.h"

CHelpWindow::CHelpWindow(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("%1 Help").arg(QString::fromUtf8(kestrelon::version::kAppName)));
    auto* pText = new QTextBrowser(this);
    pText->setObjectName(QStringLiteral("helpText"));
    pText->setAccessibleName(QStringLiteral("Help text"));
    pText->setOpenExternalLinks(true);
    // Relative image links in the guide are resolved inside the help resources.
    pText->setSearchPaths({QStringLiteral(":/help")});  // the guide's pictures
    QFile guide(QStringLiteral(":/help/UserGuide.md"));
    // If the guide cannot be opened, the browser stays empty and no error is shown.
    if (guide.open(QIODevice::ReadOnly))
        pText->setMarkdown(QString::fromUtf8(guide.readAll()));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the window.
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pText);
    pLayout->addWidget(pButtons);
    resize(720, 600);
}

void ShowAboutBox(QWidget* pParent)
{
    const QString name = QString::fromUtf8(kestrelon::version::kAppName);
    // Made on the heap with WA_DeleteOnClose, so it deletes itself when closed and the caller
    // keeps no pointer.
    auto* pBox = new QMessageBox(pParent);
    pBox->setObjectName(QStringLiteral("aboutBox"));
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->setWindowTitle(QStringLiteral("About %1").arg(name));
    pBox->setIconPixmap(Icons::StateIcon(1000).pixmap(48, 48));
    // Plain text, so the name, version and description are shown as written and not read as
    // markup.
    pBox->setTextFormat(Qt::PlainText);
    pBox->setText(QStringLiteral("%1 %2").arg(name, QString::fromUtf8(kestrelon::version::kVersionText)));
    pBox->setInformativeText(
        QStringLiteral("%1\n\nLicensed under the GNU General Public License, version 3 or later.")
            .arg(QString::fromUtf8(kestrelon::version::kFileDescription)));
    // open() shows the box modal to its parent and returns at once, unlike exec().
    pBox->open();
}
