// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FieldRules.h"

#include <cerrno>
#include <cstdlib>

#include "platform/MessageFormat.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kEnterInteger = 61712;
constexpr unsigned kEnterIntegerBetween = 61713;
constexpr unsigned kEnterNoMoreThan = 61716;
constexpr unsigned kEnterPositiveInteger = 61719;

CPageError Between(unsigned nControl, long nMin, long nMax)
{
    // The message gets the minimum and maximum as its two inserts.
    return {nControl, FormatInserts(LoadString(kEnterIntegerBetween), {std::to_string(nMin), std::to_string(nMax)})};
}

// strtol over the whole text with blanks around the number; false when anything else
// is there or the number does not fit.
bool ParseLong(const std::string& text, long& nValue)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared so that an ERANGE can only come from this strtol.
    errno = 0;
    nValue = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // " 42 " passes with 42. "42x" fails because text follows the number, "" fails because no
    // digit was read, and a number past long's range fails on ERANGE.
    return end != begin && *end == '\0' && text.find_first_not_of(" \t") != std::string::npos && errno != ERANGE;
}
}  // namespace

namespace FieldRules {
std::size_t CharacterCount(const std::string& text)
{
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "é", stored as
    // two bytes, counts as 1.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::optional<CPageError> MaxLength(unsigned nControl, const std::string& text, std::size_t nMax)
{
    // The limit is in characters, so a 64-character address in a script of two-byte characters
    // passes.
    if (CharacterCount(text) <= nMax)
        return std::nullopt;
    return CPageError{nControl, FormatInserts(LoadString(kEnterNoMoreThan), {std::to_string(nMax)})};
}

std::optional<CPageError> IntegerIn(unsigned nControl, const std::string& text, long nMin, long nMax, long& nValue)
{
    long n = 0;
    if (!ParseLong(text, n))
        return CPageError{nControl, LoadString(kEnterInteger)};
    if (n < nMin || n > nMax)
        return Between(nControl, nMin, nMax);
    nValue = n;
    return std::nullopt;
}

std::optional<CPageError> UnsignedIn(unsigned nControl, const std::string& text, long nMin, long nMax, long& nValue)
{
    const std::size_t first = text.find_first_not_of(" \t");
    long n = 0;
    // Blank text and any leading sign are rejected before parsing, so "+5" and "-5" get the
    // positive-integer message even when they would be in range.
    if (first == std::string::npos || text[first] == '-' || text[first] == '+' || !ParseLong(text, n))
        return CPageError{nControl, LoadString(kEnterPositiveInteger)};
    if (n < nMin || n > nMax)
        return Between(nControl, nMin, nMax);
    nValue = n;
    return std::nullopt;
}
}  // namespace FieldRules
