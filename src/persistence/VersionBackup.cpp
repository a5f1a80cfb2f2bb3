// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/VersionBackup.h"

#include "platform/FileOps.h"
#include "platform/MessageFormat.h"

std::string VersionBackupPath(const std::string& strFile, std::uint32_t dwVersion)
{
    return Sprintf("%s.%u.%u.bak", strFile.c_str(), dwVersion >> 16, dwVersion & 0xFFFF);
}

bool MakeVersionBackup(const std::string& strFile, std::uint32_t dwVersion, bool bMove)
{
    if (dwVersion == 0 || dwVersion == 0xFFFFFFFF || strFile.empty() || !FileExists(strFile))
        return false;
    const std::string backup = VersionBackupPath(strFile, dwVersion);
    // An existing backup of the same version is deleted first; when that deletion fails, no backup
    // is made.
    if (FileExists(backup) && DeleteFile(backup) != 0)
        return false;
    // When bMove is set and the call succeeds, nothing is left at strFile.
    return (bMove ? MoveFile(strFile, backup, false) : CopyFile(strFile, backup, false)) == 0;
}
