// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialupState.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstring>

bool IsDialupConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;  // as the design treats a missing dial-up service: down
    bool bUp = false;
    for (const ifaddrs* p = list; p && !bUp; p = p->ifa_next) {
        const unsigned flags = p->ifa_flags;
        const bool bPointToPoint = (flags & IFF_POINTOPOINT) || std::strncmp(p->ifa_name, "ppp", 3) == 0 ||
                                   std::strncmp(p->ifa_name, "wwan", 4) == 0;
        bUp = bPointToPoint && (flags & IFF_UP) && (flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return bUp;
}
