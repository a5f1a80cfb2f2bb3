// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PSItem.h"

#include "qt/sheets/PPAlerts.h"
#include "qt/sheets/PPEmail.h"
#include "qt/sheets/PPServer.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetText.h"
#include "settings/AppPrefs.h"
#include "ui/MainFrame.h"

namespace {
constexpr unsigned kCaption = 1101;
}  // namespace

CPSItem::CPSItem(CSheetContext& context, CServer& server, QWidget* pParent)
    : CPropertySheet(context, SheetText::Str(kCaption), context.m_prefs.m_nMonitorPage, pParent), m_server(server)
{
    setObjectName("monitorSheet");
    // The flag stays set for as long as the sheet is open; done clears it.
    m_server.m_dwFlags |= SRV_EDITING;
    AddPage(new CPPServer(context, server));
    AddPage(new CPPAlerts(context, server));
    AddPage(new CPPEmail(context, server));
}

void CPSItem::AfterApply()
{
    // Runs after every successful PressApply, from both Apply and OK, even when no page was
    // modified.
    m_ctx.m_frame.GetMonitorList().RefreshEditedRow(&m_server);
}

void CPSItem::done(int nResult)
{
    // Cleared before the base done runs the caller's callback, so the monitor has already left
    // editing when that callback runs.
    m_server.m_dwFlags &= ~SRV_EDITING;
    CPropertySheet::done(nResult);
}
