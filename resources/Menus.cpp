// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Menus.h"

namespace {
// Each array holds one popup's items in display order; an id of 0 with no text is a separator.
constexpr CMenuItem kApplication[] = {
    {26002, "Hid&e Window\tF3"}, {0, nullptr}, {2006, "&Start Monitoring\tF4"}, {0, nullptr}, {57665, "E&xit\tAlt+F4"},
};
// The text after the tab only shows the shortcut; kAccelerators binds that key to the same id,
// e.g. "Ins" to 2021.
constexpr CMenuItem kMonitor[] = {
    {2021, "&Add\tIns"},         {2022, "&Remove\tDel"},        {0, nullptr},
    {2014, "&Check\tF5"},        {2020, "Re&set\tF6"},          {0, nullptr},
    {2001, "Chec&k All\tCtrl+F5"}, {2016, "Rese&t All\tCtrl+F6"}, {0, nullptr},
    {2005, "&Properties...\tAlt+Enter"},
};
constexpr CMenuItem kView[] = {{59392, "&Toolbar"}, {59393, "&Status Bar"}};
constexpr CMenuItem kTools[] = {
    {2027, "&Mute Alert Sound\tEsc"}, {0, nullptr}, {2017, "Clear &Log Window\tShift+Del"}, {0, nullptr},
    {2011, "&Options..."},
};
// The maker's web site item is left out: the program has no web site to visit.
constexpr CMenuItem kHelp[] = {
    {57670, "View &Help\tF1"}, {0, nullptr}, {26010, "&Check for Updates"}, {0, nullptr}, {57664, "&About Kestrelon..."},
};
// The menu-bar popups from left to right, each title paired with its item array.
constexpr CMenuPopup kMainMenu[] = {
    {"&Application", kApplication}, {"&Monitor", kMonitor}, {"&View", kView}, {"&Tools", kTools}, {"&Help", kHelp},
};
// The tray menu reuses ids from the main menu so both reach the same commands, but its texts carry
// no shortcut column.
constexpr CMenuItem kTray[] = {
    {26002, "Hid&e Window"},        {2006, "&Start Monitoring"}, {2027, "Sto&p Alert  Sound"}, {0, nullptr},
    {2001, "Chec&k All Servers"},   {2016, "Rese&t All Monitors"}, {0, nullptr},
    {2011, "&Options..."},          {0, nullptr},
    {57667, "&Help"},               {57664, "&About Kestrelon..."}, {0, nullptr},
    {57665, "E&xit"},
};
constexpr CAccelerator kAccelerators[] = {
    {"Ins", 2021}, {"Shift+Del", 2017}, {"Alt+Return", 2005}, {"Del", 2022}, {"Esc", 2027}, {"F3", 26002},
    {"F4", 2006},  {"F5", 2014},        {"Ctrl+F5", 2001},    {"F6", 2020},  {"Ctrl+F6", 2016},
};
// Toolbar buttons given by command id from left to right; 0 marks a gap between groups.
constexpr unsigned kToolbar[] = {26002, 0, 2010, 2009, 0, 2021, 2022, 2005, 0, 2014, 2020, 0, 2001, 2016, 0, 2027, 2011};
}  // namespace

// The arrays have static storage, so the returned spans stay valid for the whole run.
std::span<const CMenuPopup> MainMenu()
{
    return kMainMenu;
}

CMenuPopup TrayMenu()
{
    // Built on each call; the title is a literal and the items span the static array.
    return {"&System Tray", kTray};
}

std::span<const CAccelerator> Accelerators()
{
    return kAccelerators;
}

std::span<const unsigned> ToolbarButtons()
{
    return kToolbar;
}
