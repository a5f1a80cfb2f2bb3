// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Utf8.h"

// nAt must be below text.size(), since the first byte is read unchecked; the result's length
// always moves a scan forward by at least one byte.
CUtf8Char DecodeUtf8(std::string_view text, std::size_t nAt)
{
    constexpr CUtf8Char kInvalidByte{U'\uFFFD', 1, false};
    const auto b = static_cast<unsigned char>(text[nAt]);
    if (b < 0x80)
        return {b, 1, true};
    std::size_t nNeed = 0;
    char32_t c = 0;
    // The second byte's range rules out overlong forms, surrogates and values beyond
    // U+10FFFF at the earliest byte.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // Lead bytes C0 and C1 could only start overlong forms and F5 and above only values past
    // U+10FFFF, so they fall to the single invalid byte; e.g. E0 needs A0..BF next (E0 80 would be
    // below U+0800), ED stops at 9F (no surrogates), F4 at 8F.
    if (b >= 0xC2 && b <= 0xDF) {
        nNeed = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nNeed = 2, c = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nNeed = 3, c = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return kInvalidByte;
    }
    for (std::size_t k = 1; k <= nNeed; ++k) {
        // Length k counts the lead and the continuation bytes already accepted, so the offending
        // byte starts the next character: E2 82 41 gives one U+FFFD of two bytes, then 'A'.
        if (nAt + k >= text.size())
            return {U'\uFFFD', k, false};
        const auto next = static_cast<unsigned char>(text[nAt + k]);
        if (next < lo || next > hi)
            return {U'\uFFFD', k, false};
        // Only the second byte has a narrowed range; the later ones take all of 80..BF.
        lo = 0x80, hi = 0xBF;
        c = (c << 6) | (next & 0x3F);
    }
    return {c, nNeed + 1, true};
}

// The byte count follows the value: U+20AC is below 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const CUtf8Char ch = DecodeUtf8(text, i);
        // Valid pieces are copied as they came; each invalid one becomes the three bytes of
        // U+FFFD, so the output may outgrow the reserve.
        if (ch.m_bValid)
            out.append(text.substr(i, ch.m_nLen));
        else
            AppendUtf8(out, ch.m_c);
        i += ch.m_nLen;
    }
    return out;
}
