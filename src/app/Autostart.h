// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

// Starting the program with the desktop session: an XDG autostart entry
// "<config home>/autostart/Kestrelon.desktop".
class CAutostart {
public:
    // configHome: the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
    explicit CAutostart(std::string strConfigHome);

    const std::string& EntryPath() const { return m_strEntry; }
    bool IsOn() const;
    // on: writes the entry for the program file unless it exists; off: deletes it.
    // 0 or an errno value.
    int RunAtStartup(bool bOn, const std::string& strProgram) const;

    // Deletes this user's entry, then the entry of every other local account that has
    // one (failures for other accounts are ignored). 0 or the errno value of the
    // current user's deletion; an entry that is not there counts as deleted.
    int RemoveForAllUsers(const std::vector<std::string>& otherConfigHomes) const;

    // The configuration folders of the local accounts other than the current one:
    // regular users (uid from 1000, not nobody) with a home folder, from passwdFile.
    static std::vector<std::string> OtherAccountConfigHomes(const std::string& strPasswdFile = "/etc/passwd");

private:
    std::string m_strEntry;
};
