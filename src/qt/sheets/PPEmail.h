// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PPParent.h"

class CEmailPage;
class CServer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "E-mail Alerts Setup" page: the program's e-mail settings, with a preview and a
// test message for the monitor being edited.
class CPPEmail final : public CPPParent {
public:
    CPPEmail(CSheetContext& context, CServer& server);
    std::optional<CPageError> Apply() override;

private:
    CEmailPage ReadControls() const;
    void EnableLogin();
    // Stores this page and applies the sheet; false when a rule failed.
    bool StoreAndApply();
    void OnPreview();
    void OnTest();
    void OnUseDefaults();

    CServer& m_server;
    QLineEdit* m_pFrom;
    QLineEdit* m_pTo;
    QLineEdit* m_pSubject;
    QPlainTextEdit* m_pBody;
    QLineEdit* m_pServer;
    QComboBox* m_pSecurity;
    QCheckBox* m_pAuth;
    QLineEdit* m_pUser;
    QLineEdit* m_pPassword;
    QLabel* m_pOutcome;
};
