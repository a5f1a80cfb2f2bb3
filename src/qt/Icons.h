// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

// The program's images by their resource numbers, from the SVG set in the resources.
namespace Icons {
// The program icon (1000) or a state icon (1051 to 1056), sharp at every size a window
// manager or tray host asks for.
QIcon StateIcon(unsigned nId);
// A toolbar button's image: the 16-pixel drawing, or the 48-pixel one for screens with a
// device pixel ratio of 1.5 or more.
QIcon CommandIcon(unsigned nCommand, bool bLarge);
// The toolbar's icon size in logical pixels for the chosen set.
int ToolbarIconSize(bool bLarge, qreal dDevicePixelRatio);
// A list row's status image: 0 blank, 1 failing (red slash), 2 in alert (red cross).
const QIcon& StatusImage(int nImage);
// The alert message's warning icon.
QIcon WarningIcon();
}  // namespace Icons
