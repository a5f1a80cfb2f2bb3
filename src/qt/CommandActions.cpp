// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/CommandActions.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "qt/Icons.h"
#include "resources/Menus.h"
#include "resources/StringTable.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

namespace {
constexpr unsigned kStartStopTray = 1112;
constexpr unsigned kStartStopMenu = 1113;
constexpr unsigned kShowHideTray = 1114;
constexpr unsigned kShowHideMenu = 1115;

QString PromptLine(unsigned nId, std::size_t nLine)
{
    return QString::fromStdString(LoadStringLine(nId, nLine));
}

// The text is set only when it differs, so a Refresh does not set it again each time. A null
// action is skipped.
void SetTextIfChanged(QAction* pAction, const QString& text)
{
    if (pAction && pAction->text() != text)
        pAction->setText(text);
}
}  // namespace

CCommandActions::CCommandActions(QMainWindow& window) : QObject(&window)
{
    QMenuBar* pBar = window.menuBar();
    pBar->setObjectName(QStringLiteral("menuBar"));
    for (const CMenuPopup& popup : MainMenu()) {
        QMenu* pMenu = pBar->addMenu(QString::fromUtf8(popup.pszTitle));
        // Example: the title "&File" gives the object name "menuFile".
        pMenu->setObjectName(QStringLiteral("menu") + QString::fromUtf8(popup.pszTitle).remove(QLatin1Char('&')));
        for (const CMenuItem& item : popup.items) {
            // An item with id 0 is a separator.
            if (item.nId == 0) {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction = MakeAction(pMenu, item.nId, item.pszText, QStringLiteral("cmd%1").arg(item.nId));
            pMenu->addAction(pAction);
            // Actions are kept by command id for Refresh, MenuAction and the accelerators below.
            m_menuActions[item.nId] = pAction;
        }
    }
    // The View items for the toolbar and the status bar show check marks, which Refresh sets.
    m_menuActions[ID_VIEW_TOOLBAR]->setCheckable(true);
    m_menuActions[ID_VIEW_STATUS_BAR]->setCheckable(true);
    for (const CAccelerator& accel : Accelerators()) {
        // at() throws if an accelerator names a command that is not in the main menu. Each key is
        // added to the shortcuts already on the action, so a command with several accelerators
        // gets all of them.
        QAction* pAction = m_menuActions.at(accel.nId);
        QList<QKeySequence> keys = pAction->shortcuts();
        keys.append(QKeySequence(QString::fromUtf8(accel.pszKey), QKeySequence::PortableText));
        if (accel.nId == ID_PROPERTIES)
            keys.append(QKeySequence(Qt::ALT | Qt::Key_Enter));  // the keypad's Enter
        pAction->setShortcuts(keys);
    }
    // The menu shows F1 for the help; the framework's key for it.
    m_menuActions[ID_HELP]->setShortcut(QKeySequence(Qt::Key_F1));
    // Shortcuts work wherever the focus is in the window, also with the menus closed.
    for (const auto& [nId, pAction] : m_menuActions)
        window.addAction(pAction);

    // The tray has its own QAction objects, under the same ids as the menu bar's, so Refresh
    // updates both maps.
    const CMenuPopup tray = ::TrayMenu();
    m_trayMenu.setObjectName(QStringLiteral("trayMenu"));
    m_trayMenu.setTitle(QString::fromUtf8(tray.pszTitle));
    for (const CMenuItem& item : tray.items) {
        if (item.nId == 0) {
            m_trayMenu.addSeparator();
            continue;
        }
        QAction* pAction = MakeAction(&m_trayMenu, item.nId, item.pszText, QStringLiteral("trayCmd%1").arg(item.nId));
        m_trayMenu.addAction(pAction);
        m_trayActions[item.nId] = pAction;
    }
    // The first item is the default one, shown in bold.
    QAction* pFirst = m_trayMenu.actions().constFirst();
    QFont bold = pFirst->font();
    bold.setBold(true);
    pFirst->setFont(bold);
}

QAction* CCommandActions::MakeAction(QObject* pOwner, unsigned nId, const char* pszText, const QString& objectName)
{
    auto* pAction = new QAction(QString::fromUtf8(pszText), pOwner);
    pAction->setObjectName(objectName);
    pAction->setStatusTip(PromptLine(nId, 0));
    // NoRole keeps the platform from moving items such as About or Options into an application
    // menu.
    pAction->setMenuRole(QAction::NoRole);
    // Every action only emits its command id; the receiver of commandRequested does the work.
    connect(pAction, &QAction::triggered, this, [this, nId] { emit commandRequested(nId); });
    return pAction;
}

void CCommandActions::BuildToolbar(QToolBar& toolbar, bool bLarge)
{
    for (unsigned nId : ToolbarButtons()) {
        if (nId == 0) {
            toolbar.addSeparator();
            continue;
        }
        // The button's name for a screen reader is its tooltip.
        auto* pAction = new QAction(Icons::CommandIcon(nId, bLarge), PromptLine(nId, 1), &toolbar);
        pAction->setObjectName(QStringLiteral("tool%1").arg(nId));
        pAction->setToolTip(PromptLine(nId, 1));
        pAction->setStatusTip(PromptLine(nId, 0));
        connect(pAction, &QAction::triggered, this, [this, nId] { emit commandRequested(nId); });
        toolbar.addAction(pAction);
        m_toolActions.emplace_back(nId, pAction);
    }
}

void CCommandActions::Refresh(const CMainFrame& frame, bool bWindowVisible, bool bStarted, bool bToolbar,
                              bool bStatusBar)
{
    // The menu, tray and toolbar actions for the same id are each enabled from
    // frame.IsCommandEnabled.
    for (const auto& [nId, pAction] : m_menuActions)
        pAction->setEnabled(frame.IsCommandEnabled(nId));
    for (const auto& [nId, pAction] : m_trayActions)
        pAction->setEnabled(frame.IsCommandEnabled(nId));
    for (const auto& [nId, pAction] : m_toolActions)
        pAction->setEnabled(frame.IsCommandEnabled(nId));
    // Menu items only; the toolbar's texts stay.
    SetTextIfChanged(MenuAction(ID_START_STOP), PromptLine(kStartStopMenu, bStarted ? 1 : 0));
    SetTextIfChanged(TrayAction(ID_START_STOP), PromptLine(kStartStopTray, bStarted ? 1 : 0));
    SetTextIfChanged(MenuAction(ID_SHOW_HIDE), PromptLine(kShowHideMenu, bWindowVisible ? 1 : 0));
    SetTextIfChanged(TrayAction(ID_SHOW_HIDE), PromptLine(kShowHideTray, bWindowVisible ? 1 : 0));
    MenuAction(ID_VIEW_TOOLBAR)->setChecked(bToolbar);
    MenuAction(ID_VIEW_STATUS_BAR)->setChecked(bStatusBar);
}

QAction* CCommandActions::MenuAction(unsigned nId) const
{
    const auto it = m_menuActions.find(nId);
    // Returns null for an unknown id, which SetTextIfChanged accepts.
    return it == m_menuActions.end() ? nullptr : it->second;
}

QAction* CCommandActions::TrayAction(unsigned nId) const
{
    const auto it = m_trayActions.find(nId);
    return it == m_trayActions.end() ? nullptr : it->second;
}
