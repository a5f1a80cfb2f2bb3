// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Installation.h"

#include <strings.h>

#include "app/Autostart.h"
#include "platform/RegStore.h"
#include "settings/Registry.h"

namespace {
// The key under which the installation values are read and written in both settings files.
constexpr const char* kCurrentVersion = "CurrentVersion";

// Deletes the program's key from one settings file, if the key is there and its path
// names the company.
void DeleteProgramKey(const std::string& registryFile, const char* pszRoot)
{
    CRegStore store(registryFile, pszRoot);
    CRegistry reg(store);
    std::string path = reg.KeyPath();
    // Trailing backslashes are removed so the path names the key itself.
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    // Deleted only if the path contains the fixed name checked here and the key exists, so a
    // missing key is skipped without error.
    if (path.find("Olvar") != std::string::npos && store.KeyExists(path))
        store.DeleteKey(path);
}
}  // namespace

bool CInstallation::ApplyAtStartUp()
{
    bool bNewInstance = false;
    const std::string instance = m_machine.ReadString(kCurrentVersion, "InstallInstance");
    // bNewInstance follows WriteString's result: if the new instance cannot be recorded, this run
    // is not treated as new.
    if (!instance.empty() && instance != m_user.ReadString(kCurrentVersion, "Reserved6"))
        bNewInstance = m_user.WriteString(kCurrentVersion, "Reserved6", instance);
    if (bNewInstance) {
        // The entry is removed first and written again only if the machine setting AppStartup is
        // "1", so the installer's choice replaces any earlier one.
        m_autostart.RunAtStartup(false, m_strProgramPath);
        if (m_machine.ReadString(kCurrentVersion, "AppStartup") == "1")
            m_autostart.RunAtStartup(true, m_strProgramPath);
    }
    // Compared without regard to case, so a path that differs only in letter case is not
    // rewritten.
    if (strcasecmp(m_user.ReadString(kCurrentVersion, "Path").c_str(), m_strProgramPath.c_str()) != 0)
        m_user.WriteString(kCurrentVersion, "Path", m_strProgramPath);
    return bNewInstance;
}

void CInstallation::Upgrade(CAutostart& autostart, const std::vector<std::string>& otherConfigHomes)
{
    autostart.RemoveForAllUsers(otherConfigHomes);
}

void CInstallation::Uninstall(CAutostart& autostart, const std::vector<std::string>& otherConfigHomes,
                              const std::vector<std::string>& userRegistryFiles, const std::string& machineRegistryFile)
{
    autostart.RemoveForAllUsers(otherConfigHomes);
    for (const std::string& file : userRegistryFiles)
        DeleteProgramKey(file, "HKEY_CURRENT_USER");
    DeleteProgramKey(machineRegistryFile, "HKEY_LOCAL_MACHINE");
}
