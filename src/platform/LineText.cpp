// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LineText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Utf8.h"

namespace {
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
// The length of the run of printable ASCII (0x20 to 0x7E) text starts with, eight bytes
// at a time: every line of the log passes through here.
std::size_t PlainAsciiLength(std::string_view text)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t n = 0;
    for (; n + 8 <= text.size(); n += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + n, sizeof w);
        // A byte below 0x20, a byte of 0x80 or above, or a byte of 0x7F (zero after ^).
        const std::uint64_t nDel = w ^ (kOnes * 0x7F);
        if ((((w - kOnes * 0x20) & ~w) | w | ((nDel - kOnes) & ~nDel)) & kHighBits)
            break;
    }
    while (n < text.size() && text[n] >= 0x20 && text[n] < 0x7F)
        ++n;
    return n;
}
}  // namespace

std::string EscapeForLine(std::string_view text)
{
    std::string out;
    AppendForLine(out, text);
    return out;
}

void AppendForLine(std::string& out, std::string_view text)
{
    // Printable ASCII, by far the most common, is taken as it is.
    const std::size_t nPlain = PlainAsciiLength(text);
    out.append(text.substr(0, nPlain));
    for (std::size_t i = nPlain; i < text.size();) {
        const CUtf8Char ch = DecodeUtf8(text, i);
        if (!ch.m_bValid) {
            AppendUtf8(out, ch.m_c);
        } else if (IsControl(ch.m_c)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, ch.m_c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(ch.m_c));
            out += escape;
        } else {
            out.append(text.substr(i, ch.m_nLen));
        }
        i += ch.m_nLen;
    }
}

void EscapeForLineFrom(std::string& text, std::size_t nFrom)
{
    const std::size_t nPlain = nFrom + PlainAsciiLength(std::string_view(text).substr(nFrom));
    if (nPlain == text.size())
        return;
    const std::string rest = text.substr(nPlain);
    text.resize(nPlain);
    AppendForLine(text, rest);
}

bool HasControlCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const CUtf8Char ch = DecodeUtf8(text, i);
        if (ch.m_bValid && IsControl(ch.m_c))
            return true;
        i += ch.m_nLen;
    }
    return false;
}
