// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The folders of the XDG base directory rules, with their defaults.
std::string XdgConfigHome();     // $XDG_CONFIG_HOME, else ~/.config
std::string XdgConfigDirFirst(); // first of $XDG_CONFIG_DIRS, else /etc/xdg
std::string XdgDataHome();       // $XDG_DATA_HOME, else ~/.local/share
std::string HomeDir();           // $HOME, else the password database
