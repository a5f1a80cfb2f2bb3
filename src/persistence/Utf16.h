// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 inside the program and UTF-16 in the data file. Both directions give
// only well-formed text: what cannot be converted (a surrogate without its partner,
// an invalid UTF-8 sequence) becomes U+FFFD, so no reader of the file or the log ever
// meets a malformed character.

// Appends the UTF-8 form of n little-endian UTF-16 code units.
void AppendUtf16LeAsUtf8(std::string& out, const unsigned char* pUnits, std::size_t n);
// The UTF-16 code units of a UTF-8 text.
std::u16string Utf8ToUtf16(std::string_view text);
