// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/SheetPrompts.h"

// The sheets' prompts as window-modal message boxes and file dialogs, opened with
// open() and answered through their signals.
class CDialogPrompts final : public CSheetPrompts {
public:
    void ShowMessage(QWidget* pParent, const QString& strText, EIcon eIcon, std::function<void()> done) override;
    void AskOkCancel(QWidget* pParent, const QString& strText, EIcon eIcon,
                     std::function<void(bool bOk)> done) override;
    void ChooseFile(QWidget* pParent, const CFileRequest& request,
                    std::function<void(const QString& strPath)> done) override;

    // The string table's filter ("Name (*.a)|*.a;*.b|...||") as a file dialog takes it;
    // "*.*" matches every file.
    static QStringList NameFilters(const QString& strFilter);
};
