// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "qt/sheets/PropertySheet.h"

class CServer;

// The monitor property sheet, "Monitor Properties": the pages Server, Alerts and
// E-mail Alerts Setup for one monitor, which is not checked while the sheet is open.
class CPSItem final : public CPropertySheet {
public:
    CPSItem(CSheetContext& context, CServer& server, QWidget* pParent);
    void done(int nResult) override;

protected:
    void AfterApply() override;

private:
    CServer& m_server;
};
