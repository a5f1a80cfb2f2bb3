// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// The rules ignore relative paths.
std::string AbsoluteEnv(const char* name)
{
    // Unset, empty and relative values all give an empty string, which the callers treat as unset.
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? std::string(value) : std::string();
}
}  // namespace

std::string HomeDir()
{
    // An empty HOME counts as unset; then the password entry of the real user id, and "/" when
    // neither exists.
    if (const char* home = std::getenv("HOME"); home && home[0])
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string XdgConfigHome()
{
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? HomeDir() + "/.config" : dir;
}

std::string XdgDataHome()
{
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? HomeDir() + "/.local/share" : dir;
}

std::string XdgConfigDirFirst()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs) {
        std::string all(dirs);
        // Without a colon find gives npos and the whole value is taken; an empty or relative first
        // entry gives /etc/xdg rather than the next entry.
        std::string first = all.substr(0, all.find(':'));
        if (!first.empty() && first[0] == '/')
            return first;
    }
    return "/etc/xdg";
}
