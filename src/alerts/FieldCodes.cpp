// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/FieldCodes.h"

namespace {
// UTF-16 units of the character that starts with byte b: none for a continuation
// byte, two for a character beyond the basic plane.
std::size_t UnitsOf(unsigned char b)
{
    if ((b & 0xC0) == 0x80)
        return 0;
    return b >= 0xF0 ? 2 : 1;
}

// Appends as much of text as fits in nCapacity units; false when something was cut.
bool AppendCut(std::string& out, std::size_t& nUsed, std::string_view text, std::size_t nCapacity)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t nEnd = i + 1;
        while (nEnd < text.size() && UnitsOf(static_cast<unsigned char>(text[nEnd])) == 0)
            ++nEnd;
        const std::size_t nUnits = UnitsOf(static_cast<unsigned char>(text[i]));
        if (nUsed + nUnits > nCapacity)
            return false;
        nUsed += nUnits;
        out.append(text.substr(i, nEnd - i));
        i = nEnd;
    }
    return true;
}
}  // namespace

std::size_t CFieldCodes::Utf16Length(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += UnitsOf(static_cast<unsigned char>(c));
    return n;
}

std::string CFieldCodes::Expand(std::string_view pattern, std::size_t nCapacity) const
{
    std::string out;
    std::size_t nUsed = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t nPercent = pattern.find('%', i);
        const std::size_t nEnd = nPercent == std::string_view::npos ? pattern.size() : nPercent;
        const std::string_view literal = pattern.substr(i, nEnd - i);
        if (!AppendCut(out, nUsed, literal, nCapacity) || nPercent == std::string_view::npos)
            break;
        if (nPercent + 1 >= pattern.size())
            break;  // a lone "%" at the end
        const char c = pattern[nPercent + 1];
        std::string value;
        if (c == '%')
            value = "%";
        else if (!ExpandCode(c, value))
            break;
        if (!AppendCut(out, nUsed, value, nCapacity))
            break;
        i = nPercent + 2;
    }
    return out;
}
