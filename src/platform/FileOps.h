// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// File helpers of the data file, its backups and the settings files. Failures are
// system error codes (0 is success), which callers show as "Error #%1: %2", except
// where a function says errno.

// errno to a system error code. ENOENT is "file not found" when the folder of path
// exists and "path not found" when it does not.
int SystemErrorFromErrno(int err, const std::string& path = {});

// An existing file that is not a directory.
bool FileExists(const std::string& path);
// An existing regular file (a symbolic link followed): not a FIFO, device or socket.
bool IsRegularFile(const std::string& path);
// Opens a file for reading without ever blocking on the open; anything but a regular
// file is refused (EISDIR for a folder, EACCES for a FIFO, device or socket). The
// descriptor (close-on-exec), or -1 with err set to an errno value.
int OpenRegularFile(const std::string& path, int& err);
// An existing directory; a trailing slash is ignored.
bool FolderExists(const std::string& path);
// False when the file cannot be found.
bool FileSize(const std::string& path, std::uint64_t& nSize);
// The folder part of a path, with its final slash ("" when there is none).
std::string FolderOf(const std::string& path);
// The name part of a path.
std::string NameOf(const std::string& path);

// Creates a folder and its parents, owner-only.
int CreateFolders(const std::string& folder);
int DeleteFile(const std::string& path);
// Moves a file, replacing the target (bReplace) or failing when it exists; copies and
// deletes when the target lies on another file system.
int MoveFile(const std::string& from, const std::string& to, bool bReplace);
// Copies a regular file, replacing the target (bReplace) or failing when it exists.
// The copy is owner-only, since data files hold a password, and never seen
// half-written.
int CopyFile(const std::string& from, const std::string& to, bool bReplace);

// Reads the whole of a regular file (see OpenRegularFile); 0 or an errno value, EFBIG
// when it holds more than nMaxSize bytes (nothing is read then).
int ReadFileBytes(const std::string& path, std::string& bytes, std::uint64_t nMaxSize);
// Writes a file so that a crash or a full disk at any moment leaves either the old
// file or the new one: a temporary file in the same folder, owner-only, flushed to
// disk (bSync), renamed over the old one, then the folder flushed. 0 or an errno value.
int ReplaceFile(const std::string& path, const std::string& bytes, bool bSync = true);
