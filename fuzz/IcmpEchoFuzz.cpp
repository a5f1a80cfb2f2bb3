// SPDX-License-Identifier: GPL-3.0-or-later
// The echo-reply parser on packets as both kinds of socket hand them over: it reads
// only inside the packet (the sanitizers watch), and what it accepts is an echo reply
// whose numbers are the ones at the place its header says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/IcmpEcho.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the packet's size, so a read past its end is seen.
    const std::vector<std::uint8_t> packet(data, data + size);
    for (bool bWithIpHeader : {false, true}) {
        CEchoReply reply;
        if (!ParseEchoReply(packet.data(), packet.size(), bWithIpHeader, reply))
            continue;
        const std::size_t nAt = bWithIpHeader ? static_cast<std::size_t>(packet[0] & 0x0F) * 4 : 0;
        if (bWithIpHeader && (nAt < 20 || packet[0] >> 4 != 4))
            std::abort();
        if (nAt + 8 > packet.size() || packet[nAt] != 0 || packet[nAt + 1] != 0 ||
            reply.m_nIdentifier != (packet[nAt + 4] << 8 | packet[nAt + 5]) ||
            reply.m_nSequence != (packet[nAt + 6] << 8 | packet[nAt + 7]))
            std::abort();
    }
    return 0;
}
