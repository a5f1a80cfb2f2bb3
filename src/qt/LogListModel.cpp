// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/LogListModel.h"

CLogListModel::CLogListModel(CLogView& log, QObject* pParent)
    : QAbstractListModel(pParent),
      m_log(log),
      m_nShown(static_cast<int>(log.GetCount())),
      m_nKept(m_nShown)
{
    // The destructor unregisters this model, so the log must outlive the model.
    m_log.SetObserver(this);
    // A burst ends within a few loop passes; the view hears of it at most every 30 ms.
    m_flush.setSingleShot(true);
    m_flush.setInterval(30);
    connect(&m_flush, &QTimer::timeout, this, &CLogListModel::Flush);
}

CLogListModel::~CLogListModel()
{
    m_log.SetObserver(nullptr);
}

int CLogListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : m_nShown;
}

QVariant CLogListModel::data(const QModelIndex& index, int role) const
{
    const auto nRow = static_cast<std::size_t>(index.row());
    // Rows are read straight from the log, so before a Flush a row may show a different line. An
    // index past the log's end gives an empty value.
    if (!index.isValid() || nRow >= m_log.GetCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(m_log.Line(nRow));
    return {};
}

void CLogListModel::Changed()
{
    // The first change starts the timer. Later changes within the 30 ms do not restart it, so they
    // fold into the same Flush.
    if (!m_flush.isActive())
        m_flush.start();
}

void CLogListModel::OnLineAppended(const std::string& /*line*/)
{
    Changed();
}

void CLogListModel::OnFirstLineDeleted()
{
    // A top deletion counts only while kept rows remain; after a clear m_nKept is 0, so it is
    // ignored.
    if (m_nKept > 0) {
        --m_nKept;
        ++m_nTopRemoved;
    }
    Changed();
}

void CLogListModel::OnLastLineDeleted()
{
    // The log holds the kept rows, then the lines added since; this one was a kept row
    // only when nothing was added after them.
    if (static_cast<int>(m_log.GetCount()) < m_nKept) {
        --m_nKept;
        ++m_nBottomRemoved;
    }
    Changed();
}

void CLogListModel::OnCleared()
{
    m_bCleared = true;
    m_nKept = 0;
    Changed();
}

void CLogListModel::Flush()
{
    m_flush.stop();
    const int nCount = static_cast<int>(m_log.GetCount());
    // A clear resets the whole view to the current count and drops any other pending removals.
    if (m_bCleared) {
        beginResetModel();
        m_nShown = m_nKept = nCount;
        m_nTopRemoved = m_nBottomRemoved = 0;
        m_bCleared = false;
        endResetModel();
        return;
    }
    if (m_nTopRemoved > 0) {
        // Top rows are removed first, then the bottom indices are taken from the reduced count.
        // Example: with 10 shown, 2 from the top and 1 from the bottom, rows 0 to 1 are removed,
        // leaving 8, then row 7, leaving 7.
        beginRemoveRows({}, 0, m_nTopRemoved - 1);
        m_nShown -= m_nTopRemoved;
        m_nTopRemoved = 0;
        endRemoveRows();
    }
    if (m_nBottomRemoved > 0) {
        beginRemoveRows({}, m_nShown - m_nBottomRemoved, m_nShown - 1);
        m_nShown -= m_nBottomRemoved;
        m_nBottomRemoved = 0;
        endRemoveRows();
    }
    // Log lines past the shown rows are new, and are inserted at the end.
    if (nCount > m_nShown) {
        beginInsertRows({}, m_nShown, nCount - 1);
        m_nShown = nCount;
        endInsertRows();
    }
    // After a flush the view knows every row, and all of them are kept.
    m_nKept = m_nShown;
}
