// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/LogListModel.h"

CLogListModel::CLogListModel(CLogView& log, QObject* pParent)
    : QAbstractListModel(pParent), m_log(log), m_nRows(static_cast<int>(log.GetCount()))
{
    m_log.SetObserver(this);
}

CLogListModel::~CLogListModel()
{
    m_log.SetObserver(nullptr);
}

int CLogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nRows;
}

QVariant CLogListModel::data(const QModelIndex& index, int role) const
{
    const auto nRow = static_cast<std::size_t>(index.row());
    if (!index.isValid() || nRow >= m_log.GetCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(m_log.Lines()[nRow]);
    return {};
}

void CLogListModel::OnLineAppended(const std::string& /*line*/)
{
    beginInsertRows({}, m_nRows, m_nRows);
    ++m_nRows;
    endInsertRows();
}

void CLogListModel::OnFirstLineDeleted()
{
    beginRemoveRows({}, 0, 0);
    --m_nRows;
    endRemoveRows();
}

void CLogListModel::OnLastLineDeleted()
{
    beginRemoveRows({}, m_nRows - 1, m_nRows - 1);
    --m_nRows;
    endRemoveRows();
}

void CLogListModel::OnCleared()
{
    beginResetModel();
    m_nRows = 0;
    endResetModel();
}
