// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/MonitorTableView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "qt/MonitorTableModel.h"
#include "settings/AppPrefs.h"
#include "ui/Commands.h"

CMonitorTableView::CMonitorTableView(CAppPrefs& prefs, CMonitorTableModel& model, QWidget* pParent)
    : QTableView(pParent), m_prefs(prefs), m_model(model)
{
    setObjectName(QStringLiteral("monitorList"));
    setAccessibleName(QStringLiteral("Monitors"));
    setModel(&m_model);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);
    // No cell opens an editor. The check box in column 0 still toggles, because Qt handles check
    // boxes apart from editing.
    setEditTriggers(NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has a fixed height of the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* pHeader = horizontalHeader();
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(true);
    pHeader->setHighlightSections(false);
    pHeader->setStretchLastSection(false);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The list sorts itself on a header click. The indicator is then drawn from the stored sort
    // key rather than from Qt's own toggling.
    connect(pHeader, &QHeaderView::sectionClicked, this, [this](int nColumn) {
        m_model.List().OnHeaderClick(nColumn);
        ShowSortIndicator();
    });
    // A context menu request asks for the selected monitor's properties.
    connect(this, &QWidget::customContextMenuRequested, this, [this] { emit commandRequested(ID_PROPERTIES); });
    // The selection is mirrored both ways. TakeListSelection copies the list's selection into the
    // view, and GiveListSelection copies the view's selection into the list.
    connect(&m_model, &CMonitorTableModel::listSelectionChanged, this, &CMonitorTableView::TakeListSelection);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CMonitorTableView::TakeListSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMonitorTableView::GiveListSelection);
    ApplyColumnWidths();
    ShowSortIndicator();
    TakeListSelection();
}

void CMonitorTableView::ApplyColumnWidths()
{
    // The default widths fit a counter column's longest text in a small 8-point font; with
    // a larger desktop font they grow alike, until the user sets widths of their own.
    const auto& widths = m_prefs.m_arrColumnWidths;
    // std::equal over both ranges is false when the lengths differ, so a partial set counts as the
    // user's own widths.
    const bool bDefaults = widths.empty() || std::equal(widths.begin(), widths.end(), CMonitorList::kDefaultWidths.begin(),
                                      CMonitorList::kDefaultWidths.end());
    // The sample text's width plus 16 pixels. If that came to 180 and kDefaultWidths[4] were 120,
    // every default width would scale by 1.5. Scaling never shrinks a width, and user widths are
    // never scaled.
    const int nNeeded = fontMetrics().horizontalAdvance(QStringLiteral("0000/0000 @ 2026-12-07 12:00:00")) + 16;
    const double dScale = bDefaults ? std::max(1.0, nNeeded / double(CMonitorList::kDefaultWidths[4])) : 1.0;
    for (int c = 0; c < CMonitorList::kColumns; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        // A missing entry takes its default width, and each width is capped at 4000 pixels.
        const std::uint32_t w = i < widths.size() ? widths[i] : CMonitorList::kDefaultWidths[i];
        setColumnWidth(c, static_cast<int>(std::min(w * dScale, 4000.0)));
    }
}

void CMonitorTableView::StoreColumnWidths()
{
    // Only a full set is refreshed; anything else is left as stored.
    if (m_prefs.m_arrColumnWidths.size() != CMonitorList::kColumns)
        return;
    for (int c = 0; c < CMonitorList::kColumns; ++c) {
        const auto w = static_cast<std::uint32_t>(columnWidth(c));
        if (m_prefs.m_arrColumnWidths[static_cast<std::size_t>(c)] != w) {
            m_prefs.m_arrColumnWidths[static_cast<std::size_t>(c)] = w;
            m_prefs.m_bModified = 1;
        }
    }
}

void CMonitorTableView::ShowSortIndicator()
{
    const std::int32_t nKey = m_prefs.m_nSortColumn;
    // A key of 0 or one beyond ±kColumns shows no indicator. A key of -3 shows a descending
    // indicator on column 2.
    if (nKey == 0 || nKey > CMonitorList::kColumns || nKey < -CMonitorList::kColumns) {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    horizontalHeader()->setSortIndicator(std::abs(nKey) - 1, nKey > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CMonitorTableView::TakeListSelection()
{
    const int nRow = m_model.List().GetSelectedRow();
    const QModelIndexList shown = selectionModel()->selectedRows();
    // Nothing is done when the view already shows the list's selection, which also stops the loop
    // through GiveListSelection.
    if ((nRow < 0 && shown.isEmpty()) || (shown.size() == 1 && shown.first().row() == nRow))
        return;
    // m_bSyncing stops GiveListSelection from writing this change back into the list.
    m_bSyncing = true;
    if (nRow < 0) {
        selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model.index(nRow, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_bSyncing = false;
}

void CMonitorTableView::GiveListSelection()
{
    if (m_bSyncing)
        return;
    // Single selection, so the first selected row is the only one.
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        m_model.List().ClearSelection();
    else
        m_model.List().Select(rows.first().row());
}

bool CMonitorTableView::IsOnCheckBox(const QModelIndex& index, const QPoint& pos) const
{
    if (index.column() != 0)
        return false;
    // The check box rectangle comes from the style for this cell, the same way it is painted.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(pos);
}

void CMonitorTableView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A double click on the box is left to the table's own handling.
    if (index.isValid() && IsOnCheckBox(index, pos)) {
        QTableView::mouseDoubleClickEvent(pEvent);
        return;
    }
    // Anywhere else, the selected row's properties (nothing without a selection).
    emit commandRequested(ID_PROPERTIES);
}

void CMonitorTableView::resizeEvent(QResizeEvent* pEvent)
{
    QTableView::resizeEvent(pEvent);
    const int nHeight = height();
    // Only a shown list records its height, so a layout done while it is hidden cannot overwrite
    // the stored height that Bind restores.
    if (isVisible() && m_prefs.m_nListPaneHeight != nHeight) {
        m_prefs.m_nListPaneHeight = nHeight;
        m_prefs.m_bModified = 1;
    }
}
