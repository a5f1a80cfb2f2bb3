// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/sheets/PPParent.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetText.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"

using SheetText::Q;

namespace {
constexpr unsigned kCancelClose = 25255;
}  // namespace

CPropertySheet::CPropertySheet(CSheetContext& context, const QString& strCaption, std::int32_t& nPageSetting,
                               QWidget* pParent)
    : QDialog(pParent), m_ctx(context), m_nPageSetting(nPageSetting)
{
    setWindowTitle(strCaption);
    // The sheet frees itself when it closes, so no pointer to it may be used after done.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName("pages");
    auto* pButtons = new QDialogButtonBox(this);
    m_pOk = pButtons->addButton(QDialogButtonBox::Ok);
    m_pCancel = pButtons->addButton(QDialogButtonBox::Cancel);
    m_pApply = pButtons->addButton(QDialogButtonBox::Apply);
    m_pOk->setObjectName("okButton");
    m_pCancel->setObjectName("cancelButton");
    m_pApply->setObjectName("applyButton");
    m_pCancel->setText(Q(LoadStringLine(kCancelClose, 0)));
    m_pApply->setText(QStringLiteral("&Apply"));
    // Stays off until OnPageModified finds a modified page.
    m_pApply->setEnabled(false);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pApply, &QPushButton::clicked, this, [this] { PressApply(); });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int nIndex) { OnCurrentChanged(nIndex); });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(pButtons);
    // Sheets checks this flag to refuse a second sheet; done or the destructor clears it.
    m_ctx.m_prefs.m_bPropertyPageOpen = 1;
}

CPropertySheet::~CPropertySheet()
{
    // Only when done never ran, since done already cleared the flag.
    if (!m_bClosed)
        m_ctx.m_prefs.m_bPropertyPageOpen = 0;
}

void CPropertySheet::AddPage(CPPParent* pPage)
{
    // The tab index and the index in m_pages are the same number, which PressApply and
    // OnCurrentChanged rely on.
    pPage->AttachTo(this);
    m_pages.push_back(pPage);
    m_pTabs->addTab(pPage, pPage->Title());
}

void CPropertySheet::Start(std::function<void(bool bOk)> done)
{
    m_fnDone = std::move(done);
    // An out-of-range setting falls back to the first page: with 3 tabs, 5 or -1 opens page 0.
    const int nPage = m_nPageSetting >= 0 && m_nPageSetting < m_pTabs->count() ? m_nPageSetting : 0;
    m_pTabs->setCurrentIndex(nPage);
    // Called directly as well, because setCurrentIndex emits no signal when that index is already
    // current.
    m_pages[static_cast<std::size_t>(nPage)]->OnActivated();
    open();
}

bool CPropertySheet::PressApply()
{
    // Pages are stored in tab order; on the first failure the earlier pages stay stored and the
    // later ones are not tried.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        CPPParent* pPage = m_pages[i];
        if (!pPage->IsModified())
            continue;
        if (const auto error = pPage->Apply()) {
            m_pTabs->setCurrentIndex(static_cast<int>(i));
            pPage->ShowRuleFailure(*error);
            return false;
        }
        pPage->SetModified(false);
        // Set once any page stores, so Cancel can relabel itself and StoredSomething reports it.
        m_bStored = true;
    }
    AfterApply();
    if (m_bStored)
        NoteStored();
    // Each stored page was cleared, so Apply is disabled again unless a page is still modified.
    OnPageModified();
    return true;
}

void CPropertySheet::NoteStored()
{
    m_bStored = true;
    m_pCancel->setText(Q(LoadStringLine(kCancelClose, 1)));
}

void CPropertySheet::OnPageModified()
{
    bool bAny = false;
    for (const CPPParent* pPage : m_pages)
        bAny = bAny || pPage->IsModified();
    m_pApply->setEnabled(bAny);
}

void CPropertySheet::OnOk()
{
    // OK stores first and closes only when every page passes; a failing page keeps the sheet open.
    if (PressApply())
        accept();
}

void CPropertySheet::OnCurrentChanged(int nIndex)
{
    // currentChanged can give -1, and can fire during addTab before the page list matches, so the
    // index is checked.
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_pages.size())
        m_pages[static_cast<std::size_t>(nIndex)]->OnActivated();
}

void CPropertySheet::done(int nResult)
{
    // done can be reached more than once; the guard lets the bookkeeping and the callback run only
    // on the first call.
    if (!m_bClosed) {
        m_bClosed = true;
        const std::int32_t nPage = m_pTabs->currentIndex();
        // The remembered page is written back only when it changed, and then the settings are
        // marked for saving.
        if (nPage != m_nPageSetting) {
            m_nPageSetting = nPage;
            m_ctx.m_prefs.m_bModified = 1;
        }
        m_ctx.m_prefs.m_bPropertyPageOpen = 0;
        // exchange empties m_fnDone before the call, so a re-entry finds nothing to call.
        if (m_fnDone)
            std::exchange(m_fnDone, nullptr)(nResult == QDialog::Accepted);
    }
    QDialog::done(nResult);
}
