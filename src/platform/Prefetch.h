// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>

// Asks the processor to fetch an object (every cache line of it) while other work runs.
// A check's system calls leave the caches cold, so a burst of checks fetches the next
// one's objects ahead. p may be null, or point to storage an object is about to take.
template <typename T>
void PrefetchObject(const T* p)
{
    if (!p)
        return;
    for (std::size_t n = 0; n < sizeof(T); n += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(p) + n);
}
