// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Icons.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <array>
#include <cmath>
#include <map>

#include "qt/SvgIconEngine.h"

// The images are built into this static library; naming them here links them in.
static void InitIconResources()
{
    // Qt's resource macro cannot be used inside a namespace, so it sits in this file-scope
    // function.
    Q_INIT_RESOURCE(icons);
}

namespace {
// Any other id, including the program icon 1000, gets the program's image.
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

// An unknown command gives an empty name, so CommandIcon then names only the folder.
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

// The 16-grid drawing and the 48-grid one (the same where there is none).
QIcon MultiSize(const QString& file)
{
    // A function-local static runs its initialiser once, so the resources are registered before
    // the first lookup.
    static const bool bInit = (InitIconResources(), true);
    (void)bInit;
    const QString small = QStringLiteral(":/icons/") + file;
    QString large = QStringLiteral(":/icons/48/") + file;
    // Example: if a file has no 48-grid drawing, the 16-grid one is used for both sizes.
    if (!QFile::exists(large))
        large = small;
    // The icon takes ownership of the engine, which picks between the two drawings when rendering.
    return QIcon(new CSvgIconEngine(small, large));
}
}  // namespace

QIcon Icons::StateIcon(unsigned nId)
{
    // Made once per state: the sizes rendered for it stay with it.
    static std::map<unsigned, QIcon> icons;
    auto it = icons.find(nId);
    if (it == icons.end())
        it = icons.emplace(nId, MultiSize(StateFile(nId))).first;
    return it->second;
}

QIcon Icons::CommandIcon(unsigned nCommand, bool bLarge)
{
    // CommandIcon does not go through MultiSize, so it registers the resources once on its own.
    static const bool bInit = (InitIconResources(), true);
    (void)bInit;
    return QIcon((bLarge ? QStringLiteral(":/icons/48/") : QStringLiteral(":/icons/")) + CommandFile(nCommand));
}

int Icons::ToolbarIconSize(bool bLarge, qreal dDevicePixelRatio)
{
    // Example: a ratio of 2.0 gives 24 logical pixels, that is 48 device pixels, so the 48 drawing
    // is shown pixel for pixel; 1.5 gives 32. The small set is always 16.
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
    // Any value outside 0 to 2 falls back to blank; for example, 5 shows image 0.
    return images[static_cast<std::size_t>(nImage >= 0 && nImage <= 2 ? nImage : 0)];
}

QIcon Icons::WarningIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}
