// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QTableView>

class CAppPrefs;
class CMonitorTableModel;

// The list pane: one row per monitor, single selection that stays visible, grid lines,
// header clicks that sort as the list says, double click and the menu key for the
// properties. Keeps the list's selection and the pane height in step.
class CMonitorTableView final : public QTableView {
    Q_OBJECT
public:
    CMonitorTableView(CAppPrefs& prefs, CMonitorTableModel& model, QWidget* pParent = nullptr);

    // Column widths from the settings (the defaults for missing ones) and back.
    void ApplyColumnWidths();
    void StoreColumnWidths();

signals:
    void commandRequested(unsigned nId);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void TakeListSelection();
    void GiveListSelection();
    void ShowSortIndicator();
    bool IsOnCheckBox(const QModelIndex& index, const QPoint& pos) const;

    CAppPrefs& m_prefs;
    CMonitorTableModel& m_model;
    bool m_bSyncing = false;
};
