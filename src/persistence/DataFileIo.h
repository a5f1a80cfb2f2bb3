// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// Reading and writing the data file whole; both throw CFileException.

// Far above any file the program writes (a thousand monitors with every text at its
// longest take a few megabytes): a larger file is damaged, and is not read.
constexpr std::uint64_t kMaxDataFileSize = 64 * 1024 * 1024;

// Only a regular file is read (a FIFO or a device is refused as access denied, without
// waiting on it); one above kMaxDataFileSize is refused as a bad-format archive error.
std::string ReadWholeFile(const std::string& path);
// Through a temporary file renamed over the old one (see ReplaceFile); a failed
// write is reported as a full disk, whatever the device said.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bSync = true);
