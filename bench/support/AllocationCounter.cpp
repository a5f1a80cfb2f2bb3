// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
// The C library's own entry points, called directly so the replacements below forward to them
// instead of calling back into themselves.
void* __libc_malloc(std::size_t nSize);
void* __libc_calloc(std::size_t nCount, std::size_t nSize);
void* __libc_realloc(void* p, std::size_t nSize);
void* __libc_memalign(std::size_t nAlignment, std::size_t nSize);
}

namespace {
// Relaxed ordering is enough because callers only take differences of Count before and after a
// stretch of work, so each call must add exactly once but needs no ordering against other memory.
std::atomic<std::uint64_t> g_nAllocations{0};

void Counted()
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

std::uint64_t allocation_counter::Count()
{
    return g_nAllocations.load(std::memory_order_relaxed);
}

// Freeing needs no stand-in: everything still comes from the C library's heap.
extern "C" {
void* malloc(std::size_t nSize)
{
    Counted();
    return __libc_malloc(nSize);
}

void* calloc(std::size_t nCount, std::size_t nSize)
{
    Counted();
    return __libc_calloc(nCount, nSize);
}

void* realloc(void* p, std::size_t nSize)
{
    Counted();
    return __libc_realloc(p, nSize);
}

void* memalign(std::size_t nAlignment, std::size_t nSize)
{
    Counted();
    return __libc_memalign(nAlignment, nSize);
}

void* aligned_alloc(std::size_t nAlignment, std::size_t nSize)
{
    Counted();
    return __libc_memalign(nAlignment, nSize);
}

int posix_memalign(void** pp, std::size_t nAlignment, std::size_t nSize)
{
    // An alignment must be a power of two and a multiple of the pointer size: with 8-byte
    // pointers, 24 and 4 both get EINVAL. That check comes before Counted, so rejected calls are
    // not counted, and *pp is left alone on any failure.
    if (nAlignment % sizeof(void*) != 0 || (nAlignment & (nAlignment - 1)) != 0)
        return EINVAL;
    Counted();
    void* p = __libc_memalign(nAlignment, nSize);
    if (!p)
        return ENOMEM;
    *pp = p;
    return 0;
}
}
