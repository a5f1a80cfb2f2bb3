// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLabel>
#include <QObject>
#include <vector>

class CMainFrame;
class QStatusBar;

// The status bar: the message pane with the prompts ("Ready" when idle) and the four
// state panes, each as wide as its sizing text, with its tooltip.
class CStatusPanes final : public QObject {
    Q_OBJECT
public:
    explicit CStatusPanes(QStatusBar& bar);
    void Refresh(const CMainFrame& frame);

private:
    QStatusBar& m_bar;
    std::vector<std::pair<unsigned, QLabel*>> m_panes;
};
