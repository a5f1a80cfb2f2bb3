// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAbstractListModel>
#include <QTimer>

#include "log/LogView.h"

// The log window's lines as a list. A burst of lines (a thousand results in a tick, each
// replacing its "Checking" line and trimming the oldest) reaches the view as at most one
// removal at the top, one at the bottom and one insertion, at most every 30 ms.
class CLogListModel final : public QAbstractListModel, public CLogView::CObserver {
    Q_OBJECT
public:
    explicit CLogListModel(CLogView& log, QObject* pParent = nullptr);
    ~CLogListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tells the view what changed since the last time.
    void Flush();

    void OnLineAppended(const std::string& line) override;
    void OnFirstLineDeleted() override;
    void OnLastLineDeleted() override;
    void OnCleared() override;

private:
    void Changed();

    CLogView& m_log;
    // Rows the view knows of; of them, the ones still in the log (they lead it), and how
    // many went from the top and from the bottom since.
    int m_nShown = 0;
    int m_nKept = 0;
    int m_nTopRemoved = 0;
    int m_nBottomRemoved = 0;
    bool m_bCleared = false;
    QTimer m_flush;
};
