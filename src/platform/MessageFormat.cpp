// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace

std::string FormatInserts(std::string_view pattern, std::initializer_list<std::string_view> inserts)
{
    std::string out;
    out.reserve(pattern.size());
    AppendInserts(out, pattern, inserts);
    return out;
}

void AppendInserts(std::string& out, std::string_view pattern, std::initializer_list<std::string_view> inserts)
{
    const std::size_t size = pattern.size();
    for (std::size_t i = 0; i < size; ++i) {
        // The text up to the next percent sign goes in as one piece; a lone percent sign
        // at the very end is kept as text.
        const std::size_t nPercent = pattern.find('%', i);
        if (nPercent == std::string_view::npos || nPercent + 1 == size) {
            out.append(pattern.substr(i));
            return;
        }
        out.append(pattern.substr(i, nPercent - i));
        i = nPercent;
        const char next = pattern[++i];
        if (next == '0')
            return;
        if (IsDigit(next)) {
            // At most two digits: "%123" is insert 12 followed by "3".
            std::size_t number = static_cast<std::size_t>(next - '0');
            if (i + 1 < size && IsDigit(pattern[i + 1]))
                number = number * 10 + static_cast<std::size_t>(pattern[++i] - '0');
            if (number <= inserts.size())
                out.append(inserts.begin()[number - 1]);
            // Our inserts are already text, so a "!s!" style conversion has nothing to do.
            if (i + 1 < size && pattern[i + 1] == '!') {
                const std::size_t close = pattern.find('!', i + 2);
                if (close != std::string_view::npos)
                    i = close;
            }
            continue;
        }
        switch (next) {
        case 'n':
            out += "\r\n";
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            // "%%", "%.", "%!", "% " and any other character stand for themselves.
            out += next;
            break;
        }
    }
}

std::string Sprintf(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    std::string result;
    if (length < 0) {
        va_end(copy);
        return result;
    }
    if (static_cast<std::size_t>(length) < sizeof(small)) {
        result.assign(small, static_cast<std::size_t>(length));
    } else {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        result.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(copy);
    return result;
}
