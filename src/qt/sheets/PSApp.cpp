// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PSApp.h"

#include <QPointer>

#include "qt/sheets/PPLogging.h"
#include "qt/sheets/PPMaintenance.h"
#include "qt/sheets/PPPilot.h"
#include "qt/sheets/PPSystem.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetPrompts.h"
#include "qt/sheets/SheetText.h"
#include "settings/AppPrefs.h"

namespace {
// String-table id of the sheet's caption.
constexpr unsigned kCaption = 1100;
}  // namespace

// The tab order below fixes what m_nOptionsPage means: index 0 is this first page added, index 3
// the maintenance page.
CPSApp::CPSApp(CSheetContext& context, QWidget* pParent)
    : CPropertySheet(context, SheetText::Str(kCaption), context.m_prefs.m_nOptionsPage, pParent)
{
    setObjectName("optionsSheet");
    AddPage(new CPPSystem(context));
    AddPage(new CPPPilot(context));
    AddPage(new CPPLogging(context));
    // Kept so StartOptions can ask the page for the error it found while being built.
    m_pMaintenance = new CPPMaintenance(context);
    AddPage(m_pMaintenance);
}

void CPSApp::StartOptions(std::function<void(bool bOk)> done)
{
    // The sheet is opened first, so the message then shows over it.
    Start(std::move(done));
    if (m_pMaintenance->InitError().isEmpty())
        return;
    m_ctx.m_prompts.ShowMessage(this, m_pMaintenance->InitError(), CSheetPrompts::EIcon::kExclamation,
                                [self = QPointer<CPSApp>(this)] {
                                    if (self)
                                        self->CloseAsCancel();
                                });
}
