// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// One backup of the data file per program version, "<file>.<major>.<minor>.bak",
// replaced when the same version makes a new one; no rotation, no limit.

std::string VersionBackupPath(const std::string& strFile, std::uint32_t dwVersion);
// Copies (or moves) the file to its backup for that version, replacing an older
// backup of the same name. False for a version of 0 or 0xFFFFFFFF, a missing file,
// or a failed deletion, copy or move; the callers go on silently.
bool MakeVersionBackup(const std::string& strFile, std::uint32_t dwVersion, bool bMove);
