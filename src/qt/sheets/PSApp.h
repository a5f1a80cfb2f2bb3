// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PropertySheet.h"

class CPPMaintenance;

// The Options sheet: the pages General, Connection, Log and Maintenance.
class CPSApp final : public CPropertySheet {
public:
    CPSApp(CSheetContext& context, QWidget* pParent);
    // Opens the sheet; when the data file's path cannot be worked out, the message is
    // shown and the sheet closes.
    void StartOptions(std::function<void(bool bOk)> done);

private:
    CPPMaintenance* m_pMaintenance;
};
