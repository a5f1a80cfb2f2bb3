// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMenu>
#include <QSystemTrayIcon>

class CAppPrefs;

// The notification-area icon: the state icon, the two-line tip or the alert tip, the
// menu on a left or right click, Ctrl+left click for Start/Stop and Shift+click for
// Show/Hide without a menu, and the start notification.
class CTrayIcon final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTip = 127;

    CTrayIcon(CAppPrefs& prefs, QMenu& menu, QObject* pParent = nullptr);

    void SetIcon(const QIcon& icon);
    // The alert tip while there is one, else the program's description.
    void RefreshToolTip();
    void ShowStartNotification();
    bool IsAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Hide() { m_icon.hide(); }

    QSystemTrayIcon& Icon() { return m_icon; }
    // A click as the notification area reports it, with the modifiers held.
    void OnActivated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);

signals:
    void commandRequested(unsigned nId);
    // The menu is about to open at a click (its texts and states are refreshed first).
    void menuRequested();

private:
    CAppPrefs& m_prefs;
    QMenu& m_menu;
    QSystemTrayIcon m_icon;
};
