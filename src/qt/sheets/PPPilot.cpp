// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPPilot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/DialupState.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetText.h"
#include "settings/AppPrefs.h"
#include "ui/ConnectionPage.h"
#include "ui/MainFrame.h"

using namespace SheetText;

CPPPilot::CPPPilot(CSheetContext& context) : CPPParent(context, "Connection")
{
    using P = CConnectionPage;
    // The prefs are read once for display. Apply builds a fresh page from the controls.
    const CConnectionPage page = P::Load(context.m_prefs);
    auto* pGroup = new QGroupBox("Internet connection type on this computer", this);
    m_pPermanent = Add(P::IDC_PERMANENT, new QRadioButton("Per&manent (monitor at all time)", pGroup), "permanent");
    m_pDialup =
        Add(P::IDC_DIALUP, new QRadioButton("&Dial-Up Networking (monitor when connected)", pGroup), "dialup");
    m_pPilot = Add(P::IDC_PILOT, new QRadioButton("Dependent on this pilot server (monitor when online):", pGroup),
                   "pilot");
    m_pHost = Add(P::IDC_HOST, new QLineEdit(Q(page.m_strHost), pGroup), "pilotHost");
    m_pPort = Add(P::IDC_PORT, new QComboBox(pGroup), "pilotPort");
    FillPortCombo(m_pPort);
    m_pPort->setCurrentText(Q(page.m_strPort));
    (page.m_nType == CONN_PILOT ? m_pPilot : page.m_nType == CONN_DIALUP ? m_pDialup : m_pPermanent)->setChecked(true);
    // Nothing to dial with: no connection set up and no point-to-point interface.
    m_pDialup->setEnabled(HasDialupConnection());
    // This runs after a radio is checked, so host and port start enabled to match the chosen type.
    EnablePilot();

    auto* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(m_pPermanent, 0, 0, 1, 3);
    pGrid->addWidget(m_pDialup, 1, 0, 1, 3);
    pGrid->addWidget(m_pPilot, 2, 0, 1, 3);
    // Column 0 is an empty indent three characters wide, so the host and port rows sit under the
    // pilot radio's text.
    pGrid->setColumnMinimumWidth(0, fontMetrics().averageCharWidth() * 3);
    pGrid->addWidget(BuddyLabel("Ho&st:", m_pHost, pGroup), 3, 1);
    pGrid->addWidget(m_pHost, 3, 2);
    pGrid->addWidget(BuddyLabel("&Port:", m_pPort, pGroup), 4, 1);
    pGrid->addWidget(m_pPort, 4, 2);
    pGrid->setColumnStretch(2, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addStretch(1);

    for (QRadioButton* pRadio : {m_pPermanent, m_pDialup, m_pPilot}) {
        connect(pRadio, &QRadioButton::clicked, this, [this] {
            EnablePilot();
            SetModified();
        });
    }
    connect(m_pHost, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // This is connected after the port is set, so setting up the page does not mark it.
    connect(m_pPort, &QComboBox::currentTextChanged, this, [this] { SetModified(); });
}

std::int32_t CPPPilot::Type() const
{
    // Pilot is tested first, then dial-up; with neither checked the type is permanent.
    return m_pPilot->isChecked() ? CONN_PILOT : m_pDialup->isChecked() ? CONN_DIALUP : CONN_PERMANENT;
}

void CPPPilot::EnablePilot()
{
    // Only the type is set, because IsPilotEnabled is asked of a page that carries nothing else.
    CConnectionPage page;
    page.m_nType = Type();
    m_pHost->setEnabled(page.IsPilotEnabled());
    m_pPort->setEnabled(page.IsPilotEnabled());
}

std::optional<CPageError> CPPPilot::Apply()
{
    CConnectionPage page;
    page.m_nType = Type();
    page.m_strHost = S(m_pHost->text());
    page.m_strPort = S(m_pPort->currentText());
    // The error from Save is not checked before NoteStored, so the sheet is told values were
    // stored even when an error is returned.
    auto error = page.Save(m_ctx.m_prefs, m_ctx.m_frame.GetConnectionGate());
    NoteStored();  // an incomplete pilot server is stored all the same
    return error;
}
