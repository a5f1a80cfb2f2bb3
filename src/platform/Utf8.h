// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// One character of a UTF-8 text. An invalid sequence (a stray continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut short) is the
// longest start of it that could have begun a valid one, or one byte, so that each
// broken piece becomes exactly one U+FFFD.
struct CUtf8Char {
    char32_t m_c;        // the code point, U+FFFD when invalid
    std::size_t m_nLen;  // bytes taken, at least 1
    bool m_bValid;
};
CUtf8Char DecodeUtf8(std::string_view text, std::size_t nAt);

void AppendUtf8(std::string& out, char32_t c);
// The text with every invalid sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
