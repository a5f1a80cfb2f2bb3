// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/Utf16.h"

#include "platform/Utf8.h"

void AppendUtf16LeAsUtf8(std::string& out, const unsigned char* pUnits, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Little-endian, low byte first: the bytes 0x41 0x00 give U+0041. pUnits must hold 2*n
        // bytes.
        const char32_t unit = static_cast<char32_t>(pUnits[2 * i] | (pUnits[2 * i + 1] << 8));
        // A high surrogate followed by a low one is combined into one character. For example D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n) {
            const char32_t low = static_cast<char32_t>(pUnits[2 * i + 2] | (pUnits[2 * i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate becomes U+FFFD; this includes a high surrogate in the last unit.
        AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
    }
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // The byte count is an upper bound, because each code unit comes from at least one UTF-8 byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const CUtf8Char ch = DecodeUtf8(text, i);
        i += ch.m_nLen;
        // The reverse of the combining step: 0x1F600 splits into D83D and DE00.
        if (ch.m_c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((ch.m_c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((ch.m_c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(ch.m_c);
        }
    }
    return out;
}
