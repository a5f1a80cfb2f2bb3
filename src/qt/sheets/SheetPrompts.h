// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// A file dialog's request.
struct CFileRequest {
    enum class EMode { kOpen, kSave } eMode = EMode::kOpen;
    QString strTitle;
    QString strFilter;       // the string table's form: "Name|patterns|...||"
    QString strStartFolder;  // where the dialog opens
    QString strProposed;     // the file proposed (a name, or a whole path)
    QString strDefaultSuffix;
};

// The message boxes and file dialogs of the sheets. None waits in a loop of its own:
// each answers through its callback, so monitoring goes on meanwhile. Tests answer
// them from a queue.
class CSheetPrompts {
public:
    enum class EIcon { kInformation, kExclamation };
    virtual ~CSheetPrompts() = default;

    virtual void ShowMessage(QWidget* pParent, const QString& strText, EIcon eIcon,
                             std::function<void()> done = {}) = 0;
    // OK and Cancel; done(true) for OK.
    virtual void AskOkCancel(QWidget* pParent, const QString& strText, EIcon eIcon,
                             std::function<void(bool bOk)> done) = 0;
    // done gets the chosen path, or an empty one when the dialog was cancelled.
    virtual void ChooseFile(QWidget* pParent, const CFileRequest& request,
                            std::function<void(const QString& strPath)> done) = 0;
};
