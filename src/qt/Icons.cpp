// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Icons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QSvgRenderer>
#include <array>
#include <cmath>

// The images are built into this static library; naming them here links them in.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {
QString StateFile(unsigned nId)
{
    switch (nId) {
    case 1051: return QStringLiteral("state-started-alert.svg");
    case 1052: return QStringLiteral("state-stopped-alert.svg");
    case 1053: return QStringLiteral("state-stopped-ok.svg");
    case 1054: return QStringLiteral("state-started-down.svg");
    case 1055: return QStringLiteral("state-started-ok.svg");
    case 1056: return QStringLiteral("state-stopped-down.svg");
    default: return QStringLiteral("kestrelon.svg");
    }
}

QString CommandFile(unsigned nCommand)
{
    switch (nCommand) {
    case 26002: return QStringLiteral("toolbar-show-hide.svg");
    case 2010: return QStringLiteral("toolbar-stop.svg");
    case 2009: return QStringLiteral("toolbar-start.svg");
    case 2021: return QStringLiteral("toolbar-add.svg");
    case 2022: return QStringLiteral("toolbar-remove.svg");
    case 2005: return QStringLiteral("toolbar-properties.svg");
    case 2014: return QStringLiteral("toolbar-check.svg");
    case 2020: return QStringLiteral("toolbar-reset.svg");
    case 2001: return QStringLiteral("toolbar-check-all.svg");
    case 2016: return QStringLiteral("toolbar-reset-all.svg");
    case 2027: return QStringLiteral("toolbar-mute.svg");
    case 2011: return QStringLiteral("toolbar-options.svg");
    default: return {};
    }
}

QPixmap Render(const QString& path, int nPixels)
{
    static const bool bInit = (InitIconResources(), true);
    (void)bInit;
    QSvgRenderer renderer(path);
    QPixmap pixmap(nPixels, nPixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// The 16-grid drawing at 16 and 32 px, the 48-grid one (where there is one) at 24 px and
// from 48 px up, so every size lands on a drawing's own grid.
QIcon MultiSize(const QString& file)
{
    const QString small = QStringLiteral(":/icons/") + file;
    QString large = QStringLiteral(":/icons/48/") + file;
    if (!QFile::exists(large))
        large = small;
    QIcon icon;
    for (int n : {16, 32})
        icon.addPixmap(Render(small, n));
    for (int n : {24, 48, 64, 96, 128, 256})
        icon.addPixmap(Render(large, n));
    return icon;
}
}  // namespace

QIcon Icons::StateIcon(unsigned nId)
{
    return MultiSize(StateFile(nId));
}

QIcon Icons::CommandIcon(unsigned nCommand, bool bLarge)
{
    static const bool bInit = (InitIconResources(), true);
    (void)bInit;
    return QIcon((bLarge ? QStringLiteral(":/icons/48/") : QStringLiteral(":/icons/")) + CommandFile(nCommand));
}

int Icons::ToolbarIconSize(bool bLarge, qreal dDevicePixelRatio)
{
    return bLarge ? static_cast<int>(std::lround(48.0 / dDevicePixelRatio)) : 16;
}

const QIcon& Icons::StatusImage(int nImage)
{
    // Asked for at every paint of every row: made once.
    static const std::array<QIcon, 3> images{
        MultiSize(QStringLiteral("status-blank.svg")),
        MultiSize(QStringLiteral("status-failing.svg")),
        MultiSize(QStringLiteral("status-alert.svg")),
    };
    return images[static_cast<std::size_t>(nImage >= 0 && nImage <= 2 ? nImage : 0)];
}

QIcon Icons::WarningIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}
