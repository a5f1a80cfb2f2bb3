// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialupState.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <cstring>

namespace {
// Whether a point-to-point interface exists, and with bMustRun, is up and running.
bool HasPointToPoint(bool bMustRun)
{
    // The list comes back as a linked chain that freeifaddrs must release, so every path after a
    // successful call goes through the free below.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;  // as the design treats a missing dial-up service: down
    bool bFound = false;
    for (const ifaddrs* p = list; p && !bFound; p = p->ifa_next) {
        const unsigned flags = p->ifa_flags;
        // The point-to-point flag alone is enough, and so is the name prefix without it: "wwan0"
        // matches on its first four characters even when the flag is unset.
        const bool bPointToPoint = (flags & IFF_POINTOPOINT) || std::strncmp(p->ifa_name, "ppp", 3) == 0 ||
                                   std::strncmp(p->ifa_name, "wwan", 4) == 0;
        // Without bMustRun, an interface that is down still ends the search. With it, both IFF_UP
        // and IFF_RUNNING are needed.
        bFound = bPointToPoint && (!bMustRun || ((flags & IFF_UP) && (flags & IFF_RUNNING)));
    }
    freeifaddrs(list);
    return bFound;
}
}  // namespace

bool IsDialupConnected()
{
    return HasPointToPoint(true);
}

bool HasDialupConnection(const std::string& strPeersFolder)
{
    if (DIR* pDir = opendir(strPeersFolder.c_str())) {
        bool bFound = false;
        for (dirent* pEntry; !bFound && (pEntry = readdir(pDir)) != nullptr;) {
            struct stat st {};
            const std::string path = strPeersFolder + "/" + pEntry->d_name;
            // Only regular files count, after stat follows links. A leading dot skips ".", ".."
            // and hidden files.
            bFound = pEntry->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        closedir(pDir);
        if (bFound)
            return true;
    }
    // A peers folder that is missing, unreadable or holds no connection falls back to any
    // point-to-point interface, up or not.
    return HasPointToPoint(false);
}
