// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Version.h"
#include "platform/XdgPaths.h"

namespace {
std::string ProgramSubpath()
{
    // Yields "/<company>/<app>", which is appended to each base folder below, so every settings
    // file path ends in that subpath plus "/registry.reg".
    return std::string("/") + kestrelon::version::kCompanyName + "/" + kestrelon::version::kAppName;
}
}  // namespace

namespace AppPaths {
std::string UserRegistryFile()
{
    return XdgConfigHome() + ProgramSubpath() + "/registry.reg";
}

std::string MachineRegistryFile()
{
    return XdgConfigDirFirst() + ProgramSubpath() + "/registry.reg";
}

std::vector<std::string> OtherUsersRegistryFiles(const std::vector<std::string>& otherConfigHomes)
{
    std::vector<std::string> files;
    // One path per given config home, in the same order, whether or not the file exists.
    for (const std::string& home : otherConfigHomes)
        files.push_back(home + ProgramSubpath() + "/registry.reg");
    return files;
}

std::string InstanceFolder()
{
    std::string dir;
    // Only an absolute XDG_RUNTIME_DIR is used; an unset, empty or relative value falls back to
    // the per-user data folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        dir = std::string(runtime) + "/" + kestrelon::version::kAppName;
    else
        dir = XdgDataHome() + ProgramSubpath();
    std::error_code ec;
    // Errors from creating the folder and from chmod are not reported; the path is returned either
    // way, and the mode is set to 0700 on every call.
    std::filesystem::create_directories(dir, ec);
    chmod(dir.c_str(), 0700);
    return dir;
}

std::string ProgramFile()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Resolves the /proc/self/exe link; the result is an empty string when the link cannot be
    // read.
    return ec ? std::string() : path.string();
}

std::string ProgramFolder()
{
    const std::string file = ProgramFile();
    const auto slash = file.rfind('/');
    // "/usr/bin/kestrelon" gives "/usr/bin"; a path without a slash, including the empty one,
    // gives ".".
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}
}  // namespace AppPaths
