// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

#include "alerts/DlgStatus.h"

class QLabel;
class QPushButton;

// The alert message: one modeless window; a later alert replaces its text and brings it
// forward; "&Close", Esc and the close box close it, and so does the end of every alert.
class CAlertWindow final : public QDialog, public CAlertWindowHost {
    Q_OBJECT
public:
    CAlertWindow(CDlgStatus& status, QWidget* pParent);

    void ShowAlertWindow(const std::string& text) override;
    void CloseAlertWindow() override;

    // The message as given, tabs included.
    QString Text() const;

protected:
    void done(int nResult) override;

private:
    CDlgStatus& m_status;
    QLabel* m_pText;
    QPushButton* m_pClose;
    QString m_strText;
    bool m_bClosingByProgram = false;
};
