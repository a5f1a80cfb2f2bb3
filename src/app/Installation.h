// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

class CAutostart;
class CRegistry;

// What the installer arranges and the program applies: the per-user settings of every
// local account, the machine-wide settings, and the autostart entries.
class CInstallation {
public:
    // userRoot: this user's settings file; machineRoot: the machine-wide one.
    CInstallation(CRegistry& user, const CRegistry& machine, CAutostart& autostart, std::string strProgramPath)
        : m_user(user), m_machine(machine), m_autostart(autostart), m_strProgramPath(std::move(strProgramPath))
    {
    }

    // The start-up steps before the version bookkeeping: a new installation (its
    // "InstallInstance" differs from the one this user saw last) applies the installer's
    // choice of starting with the session once; "Path" follows the program file.
    // Returns whether this run is the first of a new installation.
    bool ApplyAtStartUp();

    // "/upgrade": the autostart entries of every account go (the new version's
    // installer decides again).
    static void Upgrade(CAutostart& autostart, const std::vector<std::string>& otherConfigHomes);
    // "/uninstall": also the per-user settings of every account whose settings file is
    // given, and the machine-wide settings.
    static void Uninstall(CAutostart& autostart, const std::vector<std::string>& otherConfigHomes,
                          const std::vector<std::string>& userRegistryFiles, const std::string& machineRegistryFile);

private:
    CRegistry& m_user;
    const CRegistry& m_machine;
    CAutostart& m_autostart;
    std::string m_strProgramPath;
};
