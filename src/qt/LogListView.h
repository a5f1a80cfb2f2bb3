// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QListView>
#include <QTimer>

class CLogListModel;

// The log pane: the newest line is selected and scrolled into view; with a burst of
// lines that happens once, after the burst.
class CLogListView final : public QListView {
    Q_OBJECT
public:
    explicit CLogListView(CLogListModel& model, QWidget* pParent = nullptr);

private:
    void SelectLast();

    QTimer m_selectTimer;
};
