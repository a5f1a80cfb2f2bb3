// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAbstractTableModel>

#include "ui/MonitorList.h"

// The monitor list as a table: the six cell texts, the status image and the enabled
// box in column 0. The list sorts itself; a result changes one row.
class CMonitorTableModel final : public QAbstractTableModel, public CMonitorList::CObserver {
    Q_OBJECT
public:
    explicit CMonitorTableModel(CMonitorList& list, QObject* pParent = nullptr);
    ~CMonitorTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

    CMonitorList& List() { return m_list; }

    void OnAboutToReset() override;
    void OnReset() override;
    void OnRowsAboutToBeInserted(int nFirst, int nLast) override;
    void OnRowsInserted() override;
    void OnRowsAboutToBeRemoved(int nFirst, int nLast) override;
    void OnRowsRemoved() override;
    void OnRowsAboutToBeMoved() override;
    void OnRowsMoved(const std::vector<int>& newRowOf) override;
    void OnRowChanged(int nRow, unsigned nColumns) override;
    void OnSelectionChanged() override;

signals:
    // The list's selected row changed: the view shows it.
    void listSelectionChanged();

private:
    CMonitorList& m_list;
    QModelIndexList m_movingFrom;
};
