// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// Network outcomes are reported with the socket codes the program's texts and logs
// are written for.
enum : int {
    WSAEINTR = 10004,  // also: the operation was cancelled
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAENAMETOOLONG = 10063,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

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
