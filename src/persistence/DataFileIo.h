// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Reading and writing the data file whole; both throw CFileException.

std::string ReadWholeFile(const std::string& path);
// Through a temporary file renamed over the old one (see ReplaceFile); a failed
// write is reported as a full disk, whatever the device said.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bSync = true);
