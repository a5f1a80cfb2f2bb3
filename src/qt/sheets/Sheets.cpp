// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/Sheets.h"

#include "qt/sheets/PSApp.h"
#include "qt/sheets/PSItem.h"
#include "qt/sheets/SheetContext.h"
#include "settings/AppPrefs.h"

namespace Sheets {
QDialog* OpenMonitorSheet(QWidget* pParent, CSheetContext& context, CServer& server, std::function<void(bool bOk)> done)
{
    // Refused while any sheet is open: no sheet, no callback, a null result.
    if (context.m_prefs.m_bPropertyPageOpen)
        return nullptr;
    auto* pSheet = new CPSItem(context, server, pParent);
    // The wrapper lets an empty done be passed, since the sheet calls its callback without
    // checking it.
    pSheet->Start([done = std::move(done)](bool bOk) {
        if (done)
            done(bOk);
    });
    // The sheet deletes itself on closing, so this pointer must not be used after done has run.
    return pSheet;
}

QDialog* OpenOptionsSheet(QWidget* pParent, CSheetContext& context, std::function<void()> done)
{
    if (context.m_prefs.m_bPropertyPageOpen)
        return nullptr;
    auto* pSheet = new CPSApp(context, pParent);
    // The OK-or-Cancel result is dropped; the caller only learns that the sheet closed.
    pSheet->StartOptions([done = std::move(done)](bool) {
        if (done)
            done();
    });
    return pSheet;
}
}  // namespace Sheets
