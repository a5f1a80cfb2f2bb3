// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IcmpEcho.h"

namespace {
constexpr std::uint8_t kEchoReply = 0;
constexpr std::size_t kMinIpHeader = 20;
constexpr std::size_t kIcmpHeader = 8;
}  // namespace

bool ParseEchoReply(const std::uint8_t* pPacket, std::size_t nSize, bool bWithIpHeader, CEchoReply& reply)
{
    const std::uint8_t* icmp = pPacket;
    if (bWithIpHeader) {
        // Version 4, and a header length the packet holds and that is no shorter than
        // the fixed part.
        if (nSize < kMinIpHeader || (pPacket[0] >> 4) != 4)
            return false;
        const std::size_t nHeader = static_cast<std::size_t>(pPacket[0] & 0x0F) * 4;
        if (nHeader < kMinIpHeader || nSize < nHeader)
            return false;
        icmp += nHeader;
        nSize -= nHeader;
    }
    if (nSize < kIcmpHeader || icmp[0] != kEchoReply || icmp[1] != 0)
        return false;
    reply.m_nIdentifier = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
    reply.m_nSequence = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
    return true;
}
