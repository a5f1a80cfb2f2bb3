// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/CodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "platform/Utf8.h"

namespace {
bool IsUtf8(const char* codeset)
{
    // Both spellings are compared ignoring case.
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

bool IsAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// One conversion; on an invalid or unconvertible sequence either stops (false) or
// puts the replacement in and goes on.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, const char* replacement)
{
    iconv_t cd = iconv_open(to, from);
    // If no converter opens, the result is false and out is left as it was.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    char* pIn = const_cast<char*>(in.data());
    std::size_t nIn = in.size();
    char buffer[1024];
    bool ok = true;
    // The conversion runs through a 1024-byte buffer, and what each call produced is appended
    // before the next.
    while (nIn > 0) {
        char* pOut = buffer;
        std::size_t nOut = sizeof buffer;
        const std::size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
        out.append(buffer, static_cast<std::size_t>(pOut - buffer));
        // E2BIG only means the buffer filled up, so the loop runs again. Other errors either stop
        // or skip a byte.
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        if (!replacement) {
            ok = false;
            break;
        }
        out += replacement;
        // One byte is skipped each time, so a bad multibyte sequence yields one replacement per
        // byte.
        ++pIn;
        --nIn;
    }
    iconv_close(cd);
    return ok;
}
}  // namespace

std::string LocaleToUtf8(std::string_view bytes)
{
    const char* codeset = nl_langinfo(CODESET);
    // ASCII bytes are returned unchanged without opening a converter.
    if (IsAscii(bytes))
        return std::string(bytes);
    if (IsUtf8(codeset)) {
        // Valid UTF-8 stays as it is; each invalid sequence becomes U+FFFD.
        return ValidUtf8(bytes);
    }
    std::string out;
    if (!Convert("UTF-8", codeset, bytes, out, "\xEF\xBF\xBD"))
        out.assign(bytes.size(), '?');
    return out;
}

bool Utf8ToLocale(std::string_view text, std::string& out)
{
    if (IsAscii(text)) {
        out.assign(text);
        return true;
    }
    const char* codeset = nl_langinfo(CODESET);
    if (IsUtf8(codeset)) {
        out = ValidUtf8(text);
        return true;
    }
    // Without a replacement, the first character the codeset cannot hold fails the whole call, and
    // out keeps only the part before it.
    return Convert(codeset, "UTF-8", text, out, nullptr);
}
