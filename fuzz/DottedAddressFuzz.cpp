// SPDX-License-Identifier: GPL-3.0-or-later
// The dotted-address parser: an address is accepted only when the whole text is one
// (digits, hex letters, "x" and dots, nothing after it), is never the all-ones
// value, and agrees with the C library's parser; its dotted form parses to itself.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/SocketErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint32_t n = 0;
    if (!ParseDottedAddress(text, n))
        return 0;
    if (text.find_first_not_of("0123456789abcdefABCDEFxX.") != std::string::npos || n == 0xFFFFFFFFu)
        std::abort();
    in_addr reference{};
    if (inet_aton(text.c_str(), &reference) == 0 || reference.s_addr != n)
        std::abort();
    std::uint32_t again = 0;
    if (!ParseDottedAddress(FormatDottedAddress(n), again) || again != n)
        std::abort();
    return 0;
}
