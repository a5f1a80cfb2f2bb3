// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "persistence/KnownFolders.h"

// Known folders inside a test's own folder.
inline CKnownFolders TestFolders(const std::string& root)
{
    // Each folder is only a path under root; nothing is created on disk.
    CKnownFolders folders;
    folders.m_strUserAppData = root + "/data";
    folders.m_strCommonAppData = root + "/common";
    folders.m_strDocuments = root + "/docs";
    folders.m_strProgramFolder = root + "/bin";
    return folders;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream writes and closes at the end of the statement; trunc replaces old
    // contents, and a failed open is silently ignored.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

inline unsigned Mode(const std::string& path)
{
    struct stat st {};
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so 0100644
    // gives 0644; a failed stat gives 0.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
