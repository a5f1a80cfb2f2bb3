// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAction>
#include <QMenu>
#include <QObject>
#include <map>
#include <vector>

class CMainFrame;
class QMainWindow;
class QMenuBar;
class QToolBar;

// The commands as actions: the menu bar's (with the accelerators), the notification-area
// menu's and the toolbar's, each with its prompt and tooltip. Every action reports its
// command; enabling, checks and the texts that change come from the window's model.
class CCommandActions final : public QObject {
    Q_OBJECT
public:
    explicit CCommandActions(QMainWindow& window);

    void BuildToolbar(QToolBar& toolbar, bool bLarge);
    QMenu& TrayMenu() { return m_trayMenu; }

    // Enabling, check marks and the Start/Stop and Show/Hide texts.
    void Refresh(const CMainFrame& frame, bool bWindowVisible, bool bStarted, bool bToolbar, bool bStatusBar);

    QAction* MenuAction(unsigned nId) const;
    QAction* TrayAction(unsigned nId) const;

signals:
    void commandRequested(unsigned nId);

private:
    QAction* MakeAction(QObject* pOwner, unsigned nId, const char* pszText, const QString& objectName);

    QMenu m_trayMenu;
    std::map<unsigned, QAction*> m_menuActions;
    std::map<unsigned, QAction*> m_trayActions;
    std::vector<std::pair<unsigned, QAction*>> m_toolActions;
};
