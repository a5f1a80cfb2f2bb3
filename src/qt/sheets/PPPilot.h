// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PPParent.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The Options sheet's "Connection" page: when the Internet connection counts as up.
class CPPPilot final : public CPPParent {
public:
    explicit CPPPilot(CSheetContext& context);
    std::optional<CPageError> Apply() override;

private:
    std::int32_t Type() const;
    void EnablePilot();

    QRadioButton* m_pPermanent;
    QRadioButton* m_pDialup;
    QRadioButton* m_pPilot;
    QLineEdit* m_pHost;
    QComboBox* m_pPort;
};
