// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 to UTF-16: every input gives well-formed UTF-16 (no surrogate without its
// partner); valid input converts exactly as the C library's converter does and comes
// back unchanged; invalid input shows U+FFFD.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persistence/Utf16.h"
#include "platform/Utf8.h"

namespace {
// The reference: iconv's strict conversion; false when it finds the input invalid.
bool Reference(std::string_view in, std::u16string& out)
{
    static iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(in.size() * 4 + 4, '\0');
    char* pIn = const_cast<char*>(in.data());
    std::size_t nIn = in.size();
    char* pOut = buffer.data();
    std::size_t nOut = buffer.size();
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1))
        return false;
    const std::size_t nBytes = buffer.size() - nOut;
    out.resize(nBytes / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(buffer[2 * i]) |
                                       static_cast<unsigned char>(buffer[2 * i + 1]) << 8);
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u16string units = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000)
                std::abort();  // a high surrogate alone
            ++i;
        } else if (u >= 0xDC00 && u < 0xE000) {
            std::abort();  // a low surrogate alone
        }
    }
    std::u16string expected;
    const bool bValid = Reference(text, expected);
    if (bValid != (ValidUtf8(text) == text))
        std::abort();
    if (bValid && units != expected)
        std::abort();
    if (!bValid && units.find(u'\uFFFD') == std::u16string::npos)
        std::abort();
    // Back to UTF-8: the valid text itself, and the same as ValidUtf8 for the rest.
    std::string le;
    for (char16_t u : units) {
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
    }
    std::string back;
    AppendUtf16LeAsUtf8(back, reinterpret_cast<const unsigned char*>(le.data()), units.size());
    if (back != ValidUtf8(text))
        std::abort();
    return 0;
}
