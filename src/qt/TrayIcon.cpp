// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>

#include "Version.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/Commands.h"

namespace {
constexpr unsigned kStarted = 25300;

// The product name without the company's name in front: "Kestrelon".
QString BalloonTitle()
{
    const std::string product = kestrelon::version::kProductName;
    const std::string company = kestrelon::version::kCompanyName;
    const auto nAt = product.find(company);
    if (nAt == std::string::npos)
        return QString::fromStdString(product);
    std::string title = product;
    // Removes the company's name and the one character after it, clamped to the end: product "Co
    // Tool" with company "Co" gives nAt 0 and erases min(3, 7) = 3 characters, leaving "Tool".
    title.erase(nAt, std::min(company.size() + 1, title.size() - nAt));
    return QString::fromStdString(title);
}
}  // namespace

CTrayIcon::CTrayIcon(CAppPrefs& prefs, QMenu& menu, QObject* pParent) : QObject(pParent), m_prefs(prefs), m_menu(menu)
{
    m_icon.setObjectName(QStringLiteral("trayIcon"));
    // The activated signal carries no modifiers, so they are read from the keyboard when the click
    // is reported.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        OnActivated(reason, QGuiApplication::queryKeyboardModifiers());
    });
    // The tip is set before any icon is given, so the icon shows with it from the start.
    RefreshToolTip();
}

void CTrayIcon::SetIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
    // Shown from the first icon on; without a notification area Qt keeps it until one
    // appears.
    if (!m_icon.isVisible())
        m_icon.show();
}

void CTrayIcon::RefreshToolTip()
{
    // An empty preference falls back to the default tip; either is cut to kMaxTip characters, and
    // only a changed text is passed to the icon.
    const std::string& tip = m_prefs.m_strStatusTip.empty() ? CAppPrefs::DefaultStatusTip() : m_prefs.m_strStatusTip;
    const QString text = QString::fromStdString(tip).left(kMaxTip);
    if (m_icon.toolTip() != text)
        m_icon.setToolTip(text);
}

void CTrayIcon::ShowStartNotification()
{
    const std::string text = LoadString(kStarted);
    // No balloon when the icon was never shown, there is no notification area, or the string is
    // empty; otherwise the title and text are cut to 63 and 255 characters and the balloon asks
    // for 5000 ms.
    if (!m_icon.isVisible() || !IsAvailable() || text.empty())
        return;
    m_icon.showMessage(BalloonTitle().left(63), QString::fromStdString(text).left(255), m_icon.icon(), 5000);
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers)
{
    // Double and middle clicks are ignored; only a plain click and a context request go on.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    RefreshToolTip();
    // Ctrl counts only with a left click, Shift with either; Ctrl+Shift on a left click gives
    // Start/Stop, since that is checked first.
    if (reason == QSystemTrayIcon::Trigger && (modifiers & Qt::ControlModifier)) {
        emit commandRequested(ID_START_STOP);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        emit commandRequested(ID_SHOW_HIDE);
        return;
    }
    // The signal goes out before the menu pops up, so its receivers can update the menu's texts
    // and states first.
    emit menuRequested();
    m_menu.popup(QCursor::pos());
}
