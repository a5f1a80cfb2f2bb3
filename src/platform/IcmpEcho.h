// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

// An ICMP echo reply's identifier and sequence number, from a packet as the socket
// hands it over: with its IPv4 header (a raw socket) or without (a ping socket).
// False for anything that is not a whole echo reply.
struct CEchoReply {
    std::uint16_t m_nIdentifier = 0;
    std::uint16_t m_nSequence = 0;
};
bool ParseEchoReply(const std::uint8_t* pPacket, std::size_t nSize, bool bWithIpHeader, CEchoReply& reply);
