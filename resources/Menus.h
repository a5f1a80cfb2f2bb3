// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>

// The menus, accelerators and toolbar of the main window and the notification-area
// menu, as data. Id 0 is a separator.
struct CMenuItem {
    unsigned nId;
    const char* pszText;  // "\t" separates the shortcut shown at the right
};

struct CMenuPopup {
    const char* pszTitle;
    std::span<const CMenuItem> items;
};

struct CAccelerator {
    const char* pszKey;  // portable key-sequence text ("Ctrl+F5", "Shift+Del")
    unsigned nId;
};

// Menu 1000: the menu bar, in order.
std::span<const CMenuPopup> MainMenu();
// Menu 1001: the notification-area menu ("&System Tray").
CMenuPopup TrayMenu();
// Accelerator table 1000.
std::span<const CAccelerator> Accelerators();
// Toolbar 1090/1091, left to right.
std::span<const unsigned> ToolbarButtons();
