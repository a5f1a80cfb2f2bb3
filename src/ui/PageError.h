// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// A rule of a property page that failed: the control to put the focus on and the
// message to show.
struct CPageError {
    unsigned nControl;
    std::string strMessage;
};
