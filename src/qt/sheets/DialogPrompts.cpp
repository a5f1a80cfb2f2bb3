// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/DialogPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "Version.h"

namespace {
// The box is made with no buttons, for each caller to set; only kInformation gives the information
// icon, any other value a warning. It deletes itself when closed.
QMessageBox* MakeBox(QWidget* pParent, const QString& strText, CSheetPrompts::EIcon eIcon)
{
    auto* pBox = new QMessageBox(eIcon == CSheetPrompts::EIcon::kInformation ? QMessageBox::Information
                                                                             : QMessageBox::Warning,
                                 QString::fromUtf8(kestrelon::version::kAppName), strText, QMessageBox::NoButton,
                                 pParent);
    pBox->setObjectName("sheetMessage");
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    return pBox;
}
}  // namespace

void CDialogPrompts::ShowMessage(QWidget* pParent, const QString& strText, EIcon eIcon, std::function<void()> done)
{
    QMessageBox* pBox = MakeBox(pParent, strText, eIcon);
    pBox->setStandardButtons(QMessageBox::Ok);
    // Connected with the box as context, so the handler goes away with the box; an empty done is
    // skipped.
    QObject::connect(pBox, &QDialog::finished, pBox, [done = std::move(done)](int) {
        if (done)
            done();
    });
    // open() returns at once and makes the box modal to its parent's window only; the answer
    // arrives through finished.
    pBox->open();
}

void CDialogPrompts::AskOkCancel(QWidget* pParent, const QString& strText, EIcon eIcon,
                                 std::function<void(bool bOk)> done)
{
    QMessageBox* pBox = MakeBox(pParent, strText, eIcon);
    pBox->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // done is called without a check, so callers pass one; the answer is true only when the Ok
    // button was the one clicked, so Cancel, Escape or closing the box give false.
    QObject::connect(pBox, &QDialog::finished, pBox, [pBox, done = std::move(done)](int) {
        done(pBox->clickedButton() == pBox->button(QMessageBox::Ok));
    });
    pBox->open();
}

void CDialogPrompts::ChooseFile(QWidget* pParent, const CFileRequest& request,
                                std::function<void(const QString& strPath)> done)
{
    // The dialog starts in the request's folder with its title and deletes itself when closed.
    auto* pDialog = new QFileDialog(pParent, request.strTitle, request.strStartFolder);
    pDialog->setObjectName("sheetFileDialog");
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool bSave = request.eMode == CFileRequest::EMode::kSave;
    pDialog->setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open: the file must exist; save: an existing file asks before it is replaced.
    pDialog->setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Leaves the dialog's file model writable, so files and folders can be renamed or removed from
    // within it.
    pDialog->setOption(QFileDialog::ReadOnly, false);
    pDialog->setNameFilters(NameFilters(request.strFilter));
    if (!request.strDefaultSuffix.isEmpty())
        pDialog->setDefaultSuffix(request.strDefaultSuffix);
    if (!request.strProposed.isEmpty())
        pDialog->selectFile(request.strProposed);
    // One shared callback serves both signals; std::exchange empties it on first use, so done runs
    // at most once, with the chosen path, or with an empty string on cancel.
    auto pDone = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    QObject::connect(pDialog, &QFileDialog::fileSelected, pDialog, [pDone](const QString& strPath) {
        if (*pDone)
            std::exchange(*pDone, nullptr)(strPath);
    });
    QObject::connect(pDialog, &QDialog::rejected, pDialog, [pDone] {
        if (*pDone)
            std::exchange(*pDone, nullptr)(QString());
    });
    pDialog->open();
}

QStringList CDialogPrompts::NameFilters(const QString& strFilter)
{
    QStringList filters;
    // Example: "Sounds (*.wav)|*.wav;*.ogg||" splits into "Sounds (*.wav)", "*.wav;*.ogg", "" and
    // "", giving the one filter "Sounds (*.wav *.ogg)"; the next name is empty and ends the loop.
    const QStringList parts = strFilter.split('|');
    // Names and pattern lists come in pairs; a last name with no pattern part after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        // The name's own bracketed text is dropped and the brackets are rebuilt from the pattern
        // part, which is what the dialog matches against.
        if (const int open = name.indexOf(" ("); open >= 0)
            name.truncate(open);
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == "*.*")
                pattern = "*";  // every file, not only names with a period
        filters << QString("%1 (%2)").arg(name, patterns.join(' '));
    }
    return filters;
}
