// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "app/HeadlessApp.h"

// The program with its window: the session with the Qt window, notification-area icon
// and message boxes as its hosts, our loop inside Qt's; runs until Exit, a signal or the
// end of the desktop session. The exit code. Built only with the window (the qt layer
// holds it); main() calls it when a display is there.
int RunDesktopProgram(int& argc, char** argv, const CHeadlessApp::COptions& options);
