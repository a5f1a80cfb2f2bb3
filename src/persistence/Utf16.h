// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 inside the program and UTF-16 in the data file. A surrogate without
// its partner cannot be UTF-8, yet a file may hold one: it is kept as the three-byte
// form of its code unit, so the value is written back as it was read.

// Appends the UTF-8 form of n little-endian UTF-16 code units.
void AppendUtf16LeAsUtf8(std::string& out, const unsigned char* pUnits, std::size_t n);
// The UTF-16 code units of a UTF-8 text; a byte that starts no valid sequence
// becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
