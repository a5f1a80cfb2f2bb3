// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

// Where the program finds its own files and those of its users.
namespace AppPaths {
// This user's settings ("registry") file.
std::string UserRegistryFile();
// The machine-wide settings file, written by the installer.
std::string MachineRegistryFile();
// The settings files of the other local accounts, for "/uninstall".
std::vector<std::string> OtherUsersRegistryFiles(const std::vector<std::string>& otherConfigHomes);
// Where the single-instance lock and socket live: $XDG_RUNTIME_DIR/Kestrelon (private
// to the user), else the per-user data folder. Created when missing.
std::string InstanceFolder();
// The program file and its folder.
std::string ProgramFile();
std::string ProgramFolder();
}  // namespace AppPaths
