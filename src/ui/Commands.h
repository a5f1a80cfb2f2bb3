// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Command identifiers of the menus, toolbar, accelerators and notification-area menu.
enum : unsigned {
    ID_CHECK_ALL = 2001,
    ID_PROPERTIES = 2005,
    ID_START_STOP = 2006,
    ID_START = 2009,
    ID_STOP = 2010,
    ID_OPTIONS = 2011,
    ID_CHECK = 2014,
    ID_RESET_ALL = 2016,
    ID_CLEAR_LOG = 2017,
    ID_RESET = 2020,
    ID_ADD = 2021,
    ID_REMOVE = 2022,
    ID_MUTE = 2027,
    ID_SHOW_WINDOW = 26000,
    ID_SHOW_HIDE = 26002,
    ID_CHECK_UPDATES = 26010,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_TRAY = 57667,
    ID_HELP = 57670,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Status bar panes besides the message pane.
enum : unsigned {
    ID_PANE_MONITORS = 2012,
    ID_PANE_ACTIVITY = 2013,
    ID_PANE_CONNECTION = 2041,
    ID_PANE_MONITORING = 2042,
};

// State icons: monitoring started or stopped, connection up or down, all OK or not.
enum : unsigned {
    IDI_STOPPED_UP_ALERT = 1052,
    IDI_STARTED_UP_ALERT = 1051,
    IDI_STOPPED_UP_OK = 1053,
    IDI_STARTED_DOWN = 1054,
    IDI_STARTED_UP_OK = 1055,
    IDI_STOPPED_DOWN = 1056,
};
