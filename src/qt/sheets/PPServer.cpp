// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPServer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetText.h"
#include "ui/ServerPage.h"

using namespace SheetText;

namespace {
QSpinBox* MakeSpin(int nMin, int nMax, QWidget* pParent)
{
    auto* pSpin = new QSpinBox(pParent);
    pSpin->setRange(nMin, nMax);
    // What is typed is checked on OK with the page's rules and messages.
    pSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return pSpin;
}
}  // namespace

CPPServer::CPPServer(CSheetContext& context, CServer& server) : CPPParent(context, "Server"), m_server(server)
{
    using P = CServerPage;
    // The page is read from this monitor, and Apply saves back into the same server.
    const CServerPage page = P::FromServer(server);

    m_pHost = Add(P::IDC_HOST, new QLineEdit(Q(page.m_strHost), this), "host");
    // The Ping and Connect radios are not registered with Add, so no failed rule can focus them;
    // their object names are set directly.
    m_pPing = new QRadioButton("&Ping", this);
    m_pPing->setObjectName("ping");
    m_pConnect = new QRadioButton("Co&nnect to port", this);
    m_pConnect->setObjectName("connect");
    m_pPort = Add(P::IDC_PORT, new QComboBox(this), "port");
    FillPortCombo(m_pPort);
    m_pPort->setCurrentText(Q(page.m_strPort));
    m_pPort->setAccessibleName("Port");
    m_pDescription = Add(P::IDC_DESCRIPTION, new QLineEdit(Q(page.m_strDescription), this), "description");
    // Frequency runs from 1 to 1440 minutes and alert-after from 1 to 256 failures. A typed value
    // outside the range is corrected when editing ends; for example, 2000 becomes 1440.
    m_pFrequency = Add(P::IDC_FREQUENCY, MakeSpin(1, 1440, this), "frequency");
    m_pFrequency->setValue(std::stoi(page.m_strFrequency));
    // The timeout is a plain line edit, so its text reaches Validate without any clamping.
    m_pRttTimeout = Add(P::IDC_RTT_TIMEOUT, new QLineEdit(Q(page.m_strRttTimeout), this), "rttTimeout");
    m_pAlertAfter = Add(P::IDC_ALERT_AFTER, MakeSpin(1, 256, this), "alertAfter");
    m_pAlertAfter->setValue(std::stoi(page.m_strAlertAfter));
    (page.m_bPing ? m_pPing : m_pConnect)->setChecked(true);
    // This runs after a radio is checked, so the port starts enabled only for connect mode.
    EnablePort();

    // Labels go in column 0, spanning into column 1 on the spin-box rows, and fields take columns
    // 1 to 3. Unit labels sit in column 3, which stretches, and the empty row 7 takes the spare
    // height.
    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(BuddyLabel("Ho&st:", m_pHost, this), 0, 0);
    pGrid->addWidget(m_pHost, 0, 1, 1, 3);
    pGrid->addWidget(m_pPing, 1, 1);
    pGrid->addWidget(m_pConnect, 2, 1);
    pGrid->addWidget(m_pPort, 2, 2, 1, 2);
    pGrid->addWidget(BuddyLabel("&Description:", m_pDescription, this), 3, 0);
    pGrid->addWidget(m_pDescription, 3, 1, 1, 3);
    pGrid->addWidget(BuddyLabel("Check the server &every", m_pFrequency, this), 4, 0, 1, 2);
    pGrid->addWidget(m_pFrequency, 4, 2);
    pGrid->addWidget(new QLabel("minutes", this), 4, 3);
    pGrid->addWidget(BuddyLabel("Round trip time timeout", m_pRttTimeout, this), 5, 0, 1, 2);
    pGrid->addWidget(m_pRttTimeout, 5, 2);
    pGrid->addWidget(new QLabel("msec (0 to ignore)", this), 5, 3);
    pGrid->addWidget(BuddyLabel("&Alert after", m_pAlertAfter, this), 6, 0, 1, 2);
    pGrid->addWidget(m_pAlertAfter, 6, 2);
    pGrid->addWidget(new QLabel("failures", this), 6, 3);
    pGrid->setColumnStretch(3, 1);
    pGrid->setRowStretch(7, 1);

    const auto modified = [this] { SetModified(); };
    connect(m_pHost, &QLineEdit::textEdited, this, modified);
    connect(m_pDescription, &QLineEdit::textEdited, this, modified);
    connect(m_pRttTimeout, &QLineEdit::textEdited, this, modified);
    connect(m_pPort, &QComboBox::currentTextChanged, this, modified);
    // The spin boxes were set before these connects, so loading the page does not mark it.
    connect(m_pFrequency, &QSpinBox::textChanged, this, modified);
    connect(m_pAlertAfter, &QSpinBox::textChanged, this, modified);
    for (QRadioButton* pRadio : {m_pPing, m_pConnect}) {
        connect(pRadio, &QRadioButton::clicked, this, [this] {
            EnablePort();
            SetModified();
        });
    }
}

void CPPServer::EnablePort()
{
    // The port stays disabled while Ping is chosen but keeps its text, and Apply still reads it.
    m_pPort->setEnabled(m_pConnect->isChecked());
}

std::optional<CPageError> CPPServer::Apply()
{
    CServerPage page;
    page.m_strHost = S(m_pHost->text());
    // Both radios share this parent and are auto-exclusive, and the constructor checks one of
    // them, so exactly one is checked.
    page.m_bPing = m_pPing->isChecked();
    page.m_strPort = S(m_pPort->currentText());
    page.m_strDescription = S(m_pDescription->text());
    // The values travel as text so that Validate applies the page's own rules and messages.
    page.m_strFrequency = S(m_pFrequency->cleanText());
    page.m_strRttTimeout = S(m_pRttTimeout->text());
    page.m_strAlertAfter = S(m_pAlertAfter->cleanText());
    // Nothing reaches the server unless every rule passes.
    if (auto error = page.Validate())
        return error;
    page.Save(m_server, m_ctx.m_prefs);
    return std::nullopt;
}
