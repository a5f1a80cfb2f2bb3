// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

class CServer;
class QDialog;
class QWidget;
struct CSheetContext;

// What the main window calls to open the property sheets. Both return at once: the
// sheet is window-modal over pParent and runs in the program's one loop (no dialog
// loop of its own, so monitoring goes on), and done is called when it closes. Only one
// sheet is open at a time: while one is (the settings' m_bPropertyPageOpen), nothing
// opens, done is not called and the result is null. The context must outlive the sheet.
namespace Sheets {
// "Monitor Properties" for a monitor, on the page it was last closed on (Add sets the
// first page beforehand). The monitor is not checked while the sheet is open; its row
// is rewritten and the list re-sorted after each Apply and after OK. done(true) after OK.
QDialog* OpenMonitorSheet(QWidget* pParent, CSheetContext& context, CServer& server,
                          std::function<void(bool bOk)> done = {});
// "Options".
QDialog* OpenOptionsSheet(QWidget* pParent, CSheetContext& context, std::function<void()> done = {});
}  // namespace Sheets
