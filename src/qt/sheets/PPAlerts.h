// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "qt/sheets/PPParent.h"

class CAlertsPage;
class CServer;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Alerts" page: which actions an alert runs, for this monitor or for all.
class CPPAlerts final : public CPPParent {
public:
    CPPAlerts(CSheetContext& context, CServer& server);
    // Declared here and defined in the source file, where CAlertsPage is complete, since the
    // std::unique_ptr member must destroy it.
    ~CPPAlerts() override;
    std::optional<CPageError> Apply() override;

private:
    void ReadControls();
    void ShowValues();
    void OnSettingsChoice(bool bGlobal);
    void OnTestSound();
    void OnTestFile();
    void Browse(QLineEdit* pEdit, unsigned nFilter, const QString& strEmptyFolder);

    // Owns the values the controls show; the controls themselves are children of the page and are
    // deleted by Qt.
    std::unique_ptr<CAlertsPage> m_pPage;
    QRadioButton* m_pGlobal;
    QRadioButton* m_pLocal;
    QCheckBox* m_pShowWindow;
    QCheckBox* m_pMessageBox;
    QCheckBox* m_pPlaySound;
    QCheckBox* m_pSoundRepeat;
    QLineEdit* m_pSoundFile;
    QCheckBox* m_pOpenFile;
    QCheckBox* m_pFileRepeat;
    QLineEdit* m_pFile;
    QCheckBox* m_pMailOnBegin;
    QCheckBox* m_pMailOnEnd;
    // Kept as a member, unlike the other buttons, because OnTestFile disables it until the test's
    // completion runs.
    QPushButton* m_pFileTest;
};
