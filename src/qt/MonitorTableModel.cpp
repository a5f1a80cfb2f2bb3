// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/MonitorTableModel.h"

#include "engine/Server.h"
#include "qt/Icons.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kColumnTitles = 1108;

// Accessible status text for the image index. Any index other than 1 or 2 reads as OK.
QString StatusName(int nImage)
{
    switch (nImage) {
    case 1: return QStringLiteral("Failing");
    case 2: return QStringLiteral("In alert");
    default: return QStringLiteral("OK");
    }
}
}  // namespace

// Registers itself, so the list's changes arrive as the On callbacks below. The destructor
// unregisters, so the list must outlive this model.
CMonitorTableModel::CMonitorTableModel(CMonitorList& list, QObject* pParent) : QAbstractTableModel(pParent), m_list(list)
{
    m_list.SetObserver(this);
}

CMonitorTableModel::~CMonitorTableModel()
{
    m_list.SetObserver(nullptr);
}

int CMonitorTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: child indexes have no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_list.Rows().size());
}

int CMonitorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CMonitorList::kColumns;
}

QVariant CMonitorTableModel::data(const QModelIndex& index, int role) const
{
    // An index left over from a longer list returns nothing instead of reading past the rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CMonitorList::CRow& row = m_list.Rows()[static_cast<std::size_t>(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell text, so a cut-off cell can still be read whole.
    case Qt::ToolTipRole:
        return QString::fromStdString(row.cells[static_cast<std::size_t>(c)]);
    case Qt::DecorationRole:
        return c == 0 ? QVariant(Icons::StatusImage(row.nImage)) : QVariant();
    case Qt::CheckStateRole:
        if (c == 0)
            return (row.pServer->m_dwFlags & SRV_ENABLED) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::AccessibleDescriptionRole:
        return c == 0 ? QVariant(QStringLiteral("Status: ") + StatusName(row.nImage)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool CMonitorTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= rowCount())
        return false;
    // Toggles only when the requested state differs from the server's SRV_ENABLED flag. An
    // unchanged request still reports success.
    const bool bEnabled = (m_list.Rows()[static_cast<std::size_t>(index.row())].pServer->m_dwFlags & SRV_ENABLED) != 0;
    if (bEnabled != (value.value<Qt::CheckState>() == Qt::Checked))
        m_list.ToggleEnabled(index.row());
    return true;
}

QVariant CMonitorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= CMonitorList::kColumns)
        return {};
    // Each column title is the line of the kColumnTitles string picked by the section number.
    if (role == Qt::DisplayRole)
        return QString::fromStdString(LoadStringLine(kColumnTitles, static_cast<std::size_t>(section)));
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CMonitorTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only column 0 carries the enabled box, and no cell is editable.
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void CMonitorTableModel::sort(int column, Qt::SortOrder order)
{
    // The list takes a one-based signed key. Column 2 ascending gives 3, and descending gives -3,
    // so no column maps to 0.
    m_list.Sort(order == Qt::AscendingOrder ? column + 1 : -(column + 1));
}

void CMonitorTableModel::OnAboutToReset()
{
    // These begin and end calls come from the list around each change and must stay paired, as Qt
    // requires.
    beginResetModel();
}

void CMonitorTableModel::OnReset()
{
    endResetModel();
}

void CMonitorTableModel::OnRowsAboutToBeInserted(int nFirst, int nLast)
{
    beginInsertRows({}, nFirst, nLast);
}

void CMonitorTableModel::OnRowsInserted()
{
    endInsertRows();
}

void CMonitorTableModel::OnRowsAboutToBeRemoved(int nFirst, int nLast)
{
    beginRemoveRows({}, nFirst, nLast);
}

void CMonitorTableModel::OnRowsRemoved()
{
    endRemoveRows();
}

void CMonitorTableModel::OnRowsAboutToBeMoved()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes, such as the selection and the current cell, are saved before the
    // list moves its rows.
    m_movingFrom = persistentIndexList();
}

void CMonitorTableModel::OnRowsMoved(const std::vector<int>& newRowOf)
{
    // The selection and the current cell move with their rows.
    QModelIndexList to;
    to.reserve(m_movingFrom.size());
    for (const QModelIndex& from : m_movingFrom) {
        const auto nOld = static_cast<std::size_t>(from.row());
        // newRowOf maps an old row to its new one. With {2, 0, 1}, an index in row 0 moves to row
        // 2. An old row outside the map turns its index invalid.
        to.append(nOld < newRowOf.size() ? index(newRowOf[nOld], from.column()) : QModelIndex());
    }
    changePersistentIndexList(m_movingFrom, to);
    m_movingFrom.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CMonitorTableModel::OnSelectionChanged()
{
    emit listSelectionChanged();
}

void CMonitorTableModel::OnRowChanged(int nRow, unsigned nColumns)
{
    // A row outside the current list is ignored.
    if (nRow < 0 || nRow >= rowCount())
        return;
    // Cell by cell: a view repaints only the cells it shows (a range would repaint the
    // whole table), and with most rows out of sight a result then costs no painting.
    for (int c = 0; c < CMonitorList::kColumns; ++c) {
        // Bit c of nColumns flags column c: 0b101 signals columns 0 and 2 only.
        if ((nColumns & (1u << c)) == 0)
            continue;
        const QModelIndex cell = index(nRow, c);
        emit dataChanged(cell, cell);
    }
}
