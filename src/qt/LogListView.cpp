// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/LogListView.h"

#include "qt/LogListModel.h"

CLogListView::CLogListView(CLogListModel& model, QWidget* pParent) : QListView(pParent)
{
    setObjectName(QStringLiteral("logView"));
    setAccessibleName(QStringLiteral("Log"));
    setModel(&model);
    // Uniform sizes let the view skip measuring each row of a long log.
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_selectTimer.setSingleShot(true);
    // With a zero interval, each insertion during a burst restarts the same single-shot timer, so
    // SelectLast runs once, when the loop is idle.
    m_selectTimer.setInterval(0);
    connect(&m_selectTimer, &QTimer::timeout, this, &CLogListView::SelectLast);
    // qOverload picks the start() that takes no arguments.
    connect(&model, &QAbstractItemModel::rowsInserted, &m_selectTimer, qOverload<>(&QTimer::start));
}

void CLogListView::SelectLast()
{
    const int nRows = model()->rowCount();
    // An empty model has nothing to select.
    if (nRows == 0)
        return;
    const QModelIndex last = model()->index(nRows - 1, 0);
    selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    scrollTo(last);
}
