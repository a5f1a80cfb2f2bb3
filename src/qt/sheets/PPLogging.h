// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "qt/sheets/PPParent.h"

class CLogPage;
class CShellOpener;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The Options sheet's "Log" page: the log window with its capacity, the log file with
// its path.
class CPPLogging final : public CPPParent {
public:
    explicit CPPLogging(CSheetContext& context);
    ~CPPLogging() override;
    std::optional<CPageError> Apply() override;
    void OnActivated() override;

private:
    void ReadControls();
    void ShowFileSettings();
    void OnBrowse();
    void OnView();

    std::unique_ptr<CLogPage> m_pPage;
    std::unique_ptr<CShellOpener> m_pOpener;
    QCheckBox* m_pLogWindow;
    QSpinBox* m_pCapacity;
    QCheckBox* m_pLogToFile;
    QLineEdit* m_pPath;
    QPushButton* m_pView;
};
