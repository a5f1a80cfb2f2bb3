// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Icons.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QStyle>

namespace {
// Stand-ins from the style's own images while the drawn set is not in the resources.
QIcon PlaceholderIcon(unsigned nResource)
{
    QStyle* s = QApplication::style();
    switch (nResource) {
    case 1000: return s->standardIcon(QStyle::SP_ComputerIcon);
    case 1051: case 1052: return s->standardIcon(QStyle::SP_MessageBoxWarning);
    case 1053: case 1056: return s->standardIcon(QStyle::SP_MediaStop);
    case 1054: return s->standardIcon(QStyle::SP_DriveNetIcon);
    case 1055: return s->standardIcon(QStyle::SP_MediaPlay);
    case 1061: return s->standardIcon(QStyle::SP_BrowserStop);
    case 1062: return s->standardIcon(QStyle::SP_MessageBoxCritical);
    case 26002: return s->standardIcon(QStyle::SP_TitleBarNormalButton);
    case 2009: return s->standardIcon(QStyle::SP_MediaPlay);
    case 2010: return s->standardIcon(QStyle::SP_MediaStop);
    case 2021: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 2022: return s->standardIcon(QStyle::SP_TrashIcon);
    case 2005: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 2014: return s->standardIcon(QStyle::SP_BrowserReload);
    case 2020: return s->standardIcon(QStyle::SP_DialogResetButton);
    case 2001: return s->standardIcon(QStyle::SP_MediaSeekForward);
    case 2016: return s->standardIcon(QStyle::SP_MediaSkipBackward);
    case 2027: return s->standardIcon(QStyle::SP_MediaVolumeMuted);
    case 2011: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    default: return {};
    }
}

QIcon Load(const QString& path, unsigned nResource)
{
    if (QFile::exists(path))
        return QIcon(path);
    return PlaceholderIcon(nResource);
}
}  // namespace

QIcon Icons::StateIcon(unsigned nId)
{
    return Load(QStringLiteral(":/icons/state-%1.svg").arg(nId), nId);
}

QIcon Icons::CommandIcon(unsigned nCommand, bool bLarge)
{
    return Load(QStringLiteral(":/icons/toolbar%1/%2.svg").arg(bLarge ? 48 : 24).arg(nCommand), nCommand);
}

QIcon Icons::StatusImage(int nImage)
{
    if (nImage == 0) {
        // Blank, but of the same size, so the texts of all rows line up.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }
    return Load(QStringLiteral(":/icons/status-%1.svg").arg(nImage), 1060u + static_cast<unsigned>(nImage));
}

QIcon Icons::WarningIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}
