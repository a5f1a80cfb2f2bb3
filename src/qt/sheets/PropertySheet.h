// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

class CPPParent;
class QPushButton;
class QTabWidget;
struct CSheetContext;

// A property sheet: pages on tabs, OK, Cancel and Apply. While it is open the Options
// command is disabled and no other sheet opens. Apply stores the pages marked
// modified, in order; a page whose rule fails comes to the front with the message and
// the focus on its control, and the sheet stays open. Once something was stored,
// Cancel reads "&Close" (Cancel never takes back what Apply stored). On closing, the
// active page is remembered and the sheet opens on it next time.
class CPropertySheet : public QDialog {
public:
    CPropertySheet(CSheetContext& context, const QString& strCaption, std::int32_t& nPageSetting, QWidget* pParent);
    ~CPropertySheet() override;

    void AddPage(CPPParent* pPage);
    // Shows the sheet (window-modal, without a loop of its own) on the remembered page;
    // done gets whether it was closed with OK.
    void Start(std::function<void(bool bOk)> done);

    bool PressApply();
    void OnPageModified();
    // Ends the sheet as its Cancel button does.
    void CloseAsCancel() { reject(); }
    bool StoredSomething() const { return m_bStored; }
    // A page stored values outside Apply (a test button, the settings choice): Cancel
    // can no longer take them back.
    void NoteStored();

    void done(int nResult) override;

protected:
    // After the pages were stored (monitor sheet: the list shows the change).
    virtual void AfterApply() {}

    CSheetContext& m_ctx;

private:
    void OnOk();
    void OnCurrentChanged(int nIndex);

    std::int32_t& m_nPageSetting;
    QTabWidget* m_pTabs;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    QPushButton* m_pApply;
    std::vector<CPPParent*> m_pages;
    std::function<void(bool)> m_fnDone;
    bool m_bStored = false;
    bool m_bClosed = false;
};
