// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "platform/ErrorCodes.h"


// An errno value of a socket call as a socket code (0 stays 0).
int SocketErrorFromErrno(int nErrno);
// A getaddrinfo result (EAI_*) as a lookup code 11001 to 11004 (0 stays 0).
int LookupErrorFromGai(int nGaiError);

// The dotted-address rules of the classic address parser: one to four parts, each
// decimal, octal (leading 0) or hex (0x), the last part filling the remaining bytes,
// surrounding blanks not allowed. The all-ones result counts as invalid, as the
// program has always treated it. On success stores the address in network order.
bool ParseDottedAddress(const std::string& text, std::uint32_t& nAddressNetworkOrder);
// "a.b.c.d" of an address in network order.
std::string FormatDottedAddress(std::uint32_t nAddressNetworkOrder);
