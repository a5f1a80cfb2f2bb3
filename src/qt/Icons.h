// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

// The program's images by their resource numbers.
namespace Icons {
// The program icon (1000) or a state icon (1051 to 1056).
QIcon StateIcon(unsigned nId);
// A toolbar button's image; the large set (48 px) for a device pixel ratio of 1.5 or more.
QIcon CommandIcon(unsigned nCommand, bool bLarge);
// A list row's status image: 0 blank, 1 failing (red slash), 2 in alert (red cross).
QIcon StatusImage(int nImage);
// The alert message's warning icon.
QIcon WarningIcon();
}  // namespace Icons
