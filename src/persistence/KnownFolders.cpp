// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/KnownFolders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"

namespace {
std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

std::string FirstDataDir()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs) {
        const std::string all(dirs);
        const std::string first = all.substr(0, all.find(':'));
        if (!first.empty() && first[0] == '/')
            return first;
    }
    return "/usr/local/share";
}
}  // namespace

std::string CKnownFolders::DocumentsFolder()
{
    const std::string home = HomeDir();
    // Lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"; only $HOME is expanded. Like
    // every settings file, read only when it is a regular file of sane size.
    constexpr std::uint64_t kMaxSize = 1024 * 1024;
    std::string content;
    if (ReadFileBytes(XdgConfigHome() + "/user-dirs.dirs", content, kMaxSize) != 0)
        content.clear();
    // Split by hand: a string stream here would set up the C++ locale machinery in a
    // program that otherwise never needs it, and it stays resident.
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    for (std::size_t pos = 0; pos < content.size();) {
        const std::size_t end = std::min(content.find('\n', pos), content.size());
        const std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value(line.substr(key.size(), line.size() - key.size() - 1));
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home + "/Documents";
}

CKnownFolders CKnownFolders::FromEnvironment()
{
    CKnownFolders folders;
    folders.m_strUserAppData = XdgDataHome();
    folders.m_strCommonAppData = FirstDataDir();
    folders.m_strDocuments = DocumentsFolder();
    folders.m_strProgramFolder = ProgramFolder();
    return folders;
}
