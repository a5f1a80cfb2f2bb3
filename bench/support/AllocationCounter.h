// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// Counts calls into the heap allocator (malloc, calloc, realloc, the aligned forms; new
// and the C++ library reach them too) made by any thread of a program that links this
// file: it stands in for the C library's entry points and forwards to them.
namespace allocation_counter {
std::uint64_t Count();
}
