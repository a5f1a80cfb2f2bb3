// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QWidget>
#include <map>
#include <optional>

#include "ui/PageError.h"

class CPropertySheet;
struct CSheetContext;

// What every page of both sheets shares: its controls by id (so a failed rule puts the
// focus on its control), the modified mark that enables Apply, and reaching the sheet
// to apply it.
class CPPParent : public QWidget {
public:
    CPPParent(CSheetContext& context, const QString& strTitle);

    const QString& Title() const { return m_strTitle; }
    // Reads the controls into the page's values and stores them; the failed rule, if
    // any, and then nothing of the page is stored.
    virtual std::optional<CPageError> Apply() = 0;
    // The page was brought to the front.
    virtual void OnActivated() {}

    // A rule failed: the focus goes to its control, and its message is shown.
    void ShowRuleFailure(const CPageError& error);

    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified = true);
    QWidget* Control(unsigned nId) const;

    void AttachTo(CPropertySheet* pSheet) { m_pSheet = pSheet; }

protected:
    // Registers a control under its id; its object name is what tests find it by.
    template <class T>
    T* Add(unsigned nId, T* pWidget, const char* pszObjectName)
    {
        pWidget->setObjectName(pszObjectName);
        m_controls[nId] = pWidget;
        return pWidget;
    }
    // Presses the sheet's Apply; false when a page's rule failed.
    bool PressApply();
    // Values were stored outside Apply.
    void NoteStored();
    // Shows a message box over the sheet.
    void ShowError(const QString& strText);

    CSheetContext& m_ctx;
    CPropertySheet* m_pSheet = nullptr;

private:
    QString m_strTitle;
    bool m_bModified = false;
    std::map<unsigned, QWidget*> m_controls;
};
