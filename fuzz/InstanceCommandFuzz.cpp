// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance socket's command reader: it takes a command only from decimal
// digits ended by a line break or the end of what came, and the number is exactly
// those digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    unsigned nCommand = 0;
    if (!CSingleInstance::ParseCommand(bytes, nCommand))
        return 0;
    std::string_view digits = bytes;
    if (!digits.empty() && digits.back() == '\n')
        digits.remove_suffix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        std::abort();
    if (std::to_string(nCommand) != std::string(digits).erase(0, std::min(digits.find_first_not_of('0'),
                                                                          digits.size() - 1)))
        std::abort();
    return 0;
}
