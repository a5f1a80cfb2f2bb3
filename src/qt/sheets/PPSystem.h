// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PPParent.h"

class QCheckBox;

// The Options sheet's "General" page: starting with the desktop session, and the
// notification of a hidden start.
class CPPSystem final : public CPPParent {
public:
    explicit CPPSystem(CSheetContext& context);
    std::optional<CPageError> Apply() override;

private:
    QCheckBox* m_pRunAtStartup;
    QCheckBox* m_pNotifyHidden;
};
