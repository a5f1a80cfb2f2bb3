// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPParent.h"

#include <QLineEdit>

#include "qt/sheets/PropertySheet.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetPrompts.h"

CPPParent::CPPParent(CSheetContext& context, const QString& strTitle) : m_ctx(context), m_strTitle(strTitle) {}

// Every change, clearing included, is passed on to the attached sheet. Without a sheet only the
// flag changes.
void CPPParent::SetModified(bool bModified)
{
    m_bModified = bModified;
    if (m_pSheet)
        m_pSheet->OnPageModified();
}

QWidget* CPPParent::Control(unsigned nId) const
{
    // An id that was never registered gives nullptr. ShowRuleFailure then skips the focus step and
    // only shows the message.
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

bool CPPParent::PressApply()
{
    // With no sheet attached, this counts as success.
    return !m_pSheet || m_pSheet->PressApply();
}

void CPPParent::ShowRuleFailure(const CPageError& error)
{
    if (QWidget* pControl = Control(error.nControl)) {
        pControl->setFocus(Qt::OtherFocusReason);
        // If the control forwards focus to a proxy, the proxy is tested instead. When it is a line
        // edit, its text is selected so the user can retype the value at once.
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl->focusProxy() ? pControl->focusProxy() : pControl))
            pEdit->selectAll();
    }
    ShowError(QString::fromStdString(error.strMessage));
}

void CPPParent::NoteStored()
{
    if (m_pSheet)
        m_pSheet->NoteStored();
}

void CPPParent::ShowError(const QString& strText)
{
    m_ctx.m_prompts.ShowMessage(window(), strText, CSheetPrompts::EIcon::kExclamation);
}
