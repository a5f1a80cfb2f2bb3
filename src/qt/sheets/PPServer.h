// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PPParent.h"

class CServer;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The "Server" page: what to check and when.
class CPPServer final : public CPPParent {
public:
    CPPServer(CSheetContext& context, CServer& server);
    // Called by the sheet's PressApply only while this page is marked modified; a returned error
    // brings the page to the front and stops the pages after it from being stored.
    std::optional<CPageError> Apply() override;

private:
    void EnablePort();

    // Held by reference, so the monitor given to the constructor must outlive the page, and the
    // page edits that object itself.
    CServer& m_server;
    QLineEdit* m_pHost;
    QRadioButton* m_pPing;
    QRadioButton* m_pConnect;
    QComboBox* m_pPort;
    QLineEdit* m_pDescription;
    QSpinBox* m_pFrequency;
    QLineEdit* m_pRttTimeout;
    QSpinBox* m_pAlertAfter;
};
