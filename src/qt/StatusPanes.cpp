// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/StatusPanes.h"

#include <QStatusBar>

#include "resources/StringTable.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

namespace {
constexpr unsigned kReady = 57345;

struct CPaneSpec {
    unsigned nId;
    const char* pszSizing;
    unsigned nTip;
};
constexpr CPaneSpec kPanes[] = {
    {ID_PANE_MONITORS, " 0000/0000 ", 1190},
    {ID_PANE_MONITORING, "Stopped", 1191},
    {ID_PANE_CONNECTION, "Inactive", 1192},
    {ID_PANE_ACTIVITY, "Busy", 1193},
};
}  // namespace

CStatusPanes::CStatusPanes(QStatusBar& bar) : QObject(&bar), m_bar(bar)
{
    m_bar.setObjectName(QStringLiteral("statusBar"));
    m_bar.setMinimumWidth(128);
    const QString ready = QString::fromStdString(LoadString(kReady));
    // Whenever the message pane is cleared, for instance when a temporary prompt ends, the idle
    // text is put back, so the pane is never left empty.
    connect(&m_bar, &QStatusBar::messageChanged, this, [this, ready](const QString& text) {
        if (text.isEmpty())
            m_bar.showMessage(ready);
    });
    m_bar.showMessage(ready);
    // One sunken, centred label per entry in kPanes, added as a permanent widget and kept with its
    // id so Refresh can ask the frame for its text.
    for (const CPaneSpec& spec : kPanes) {
        auto* pLabel = new QLabel(&m_bar);
        pLabel->setObjectName(QStringLiteral("pane%1").arg(spec.nId));
        pLabel->setToolTip(QString::fromStdString(LoadString(spec.nTip)));
        pLabel->setAlignment(Qt::AlignCenter);
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The fixed width is the sizing text's advance plus both frame sides, both margins and 8
        // pixels; with a frame width of 1 and no margin that is the text plus 10, and the pane
        // keeps that width whatever text it later shows.
        const int nMargins = 2 * pLabel->frameWidth() + 2 * pLabel->margin() + 8;
        pLabel->setFixedWidth(pLabel->fontMetrics().horizontalAdvance(QString::fromUtf8(spec.pszSizing)) + nMargins);
        m_bar.addPermanentWidget(pLabel);
        m_panes.emplace_back(spec.nId, pLabel);
    }
}

void CStatusPanes::Refresh(const CMainFrame& frame)
{
    for (const auto& [nId, pLabel] : m_panes) {
        const QString text = QString::fromStdString(frame.GetStatusPaneText(nId));
        // Unchanged panes are skipped, so a refresh where nothing changed sets no text and no
        // accessible name.
        if (pLabel->text() == text)
            continue;
        pLabel->setText(text);
        // The accessible name is the tooltip, a colon and the text, so a screen reader hears which
        // pane the value belongs to.
        pLabel->setAccessibleName(pLabel->toolTip() + QStringLiteral(": ") + text);
    }
}
