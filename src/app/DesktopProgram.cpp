// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopProgram.h"

#include <sys/stat.h>

#include "app/AppPaths.h"
#include "platform/SharedLibrary.h"

namespace DesktopProgram {
Entry* Load(std::string& strError)
{
    // The build puts the module beside the program; an installation in its library folder.
    const std::string folder = AppPaths::ProgramFolder();
    const std::string folders[] = {folder, folder + "/../" KESTRELON_MODULE_FOLDER};
    for (const std::string& place : folders) {
        const std::string file = place + "/" + kModuleFile;
        struct stat st {};
        if (stat(file.c_str(), &st) != 0)
            continue;
        // Never unloaded: the window runs from it until the end.
        const CSharedLibrary library(file.c_str());
        Entry* pfnEntry = nullptr;
        if (library.Find(kEntryName, pfnEntry))
            return pfnEntry;
        strError = library.IsLoaded() ? file + ": no " + kEntryName : library.Error();
        return nullptr;
    }
    strError = std::string(kModuleFile) + " is neither in " + folders[0] + " nor in " + folders[1];
    return nullptr;
}
}  // namespace DesktopProgram
