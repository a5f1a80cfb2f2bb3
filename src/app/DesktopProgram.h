// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "app/HeadlessApp.h"

// The program with its window lives in a module of its own, loaded only when a display is
// used: the headless program never maps the toolkit's libraries. The module finds the
// program's own code in the program, which exports it.
namespace DesktopProgram {
// The module's entry, a function of this type under this name: the session with the Qt
// window, notification-area icon and message boxes as its hosts, our loop inside Qt's;
// runs until Exit, a signal or the end of the desktop session. The exit code.
using Entry = int(int& argc, char** argv, const CHeadlessApp::COptions& options);
inline constexpr const char* kEntryName = "KestrelonRunDesktopProgram";
inline constexpr const char* kModuleFile = "kestrelon-desktop.so";

// Loads the module from the program's folder, or from the library folder of the
// installation beside it; null with the reason in strError when neither loads.
Entry* Load(std::string& strError);
}  // namespace DesktopProgram
