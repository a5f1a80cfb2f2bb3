// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LineText.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace {
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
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
    std::size_t nPlain = 0;
    while (nPlain < text.size() && text[nPlain] >= 0x20 && text[nPlain] < 0x7F)
        ++nPlain;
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
