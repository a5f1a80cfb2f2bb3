// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAbstractListModel>

#include "log/LogView.h"

// The log window's lines as a list. The log tells of each change after making it; the
// model's own count follows one step behind, so every change reaches the view as the
// insertion or removal of one row.
class CLogListModel final : public QAbstractListModel, public CLogView::CObserver {
    Q_OBJECT
public:
    explicit CLogListModel(CLogView& log, QObject* pParent = nullptr);
    ~CLogListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void OnLineAppended(const std::string& line) override;
    void OnFirstLineDeleted() override;
    void OnLastLineDeleted() override;
    void OnCleared() override;

private:
    CLogView& m_log;
    int m_nRows = 0;
};
