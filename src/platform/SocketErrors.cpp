// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SocketErrors.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int SocketErrorFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSASYSNOTREADY;
    }
}

int LookupErrorFromGai(int nGaiError)
{
    switch (nGaiError) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return WSANO_DATA;
    default: return WSANO_RECOVERY;
    }
}

namespace {
// Four decimal parts of one to three digits without a leading zero, the form nearly
// every address is written in: read at once, with the same outcome as the full rules.
// False sends any other text to them.
bool ParsePlainDotted(const std::string& text, std::uint32_t& nAddressNetworkOrder)
{
    std::uint8_t bytes[4];
    std::size_t i = 0;
    for (int nPart = 0; nPart < 4; ++nPart) {
        if (nPart > 0 && (i >= text.size() || text[i++] != '.'))
            return false;
        const std::size_t nFirst = i;
        unsigned nValue = 0;
        while (i < text.size() && i - nFirst < 3 && text[i] >= '0' && text[i] <= '9')
            nValue = nValue * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == nFirst || nValue > 255 || (text[nFirst] == '0' && i - nFirst > 1))
            return false;
        bytes[nPart] = static_cast<std::uint8_t>(nValue);
    }
    if (i != text.size() || (bytes[0] & bytes[1] & bytes[2] & bytes[3]) == 255)
        return false;
    std::memcpy(&nAddressNetworkOrder, bytes, sizeof bytes);
    return true;
}
}  // namespace

bool ParseDottedAddress(const std::string& text, std::uint32_t& nAddressNetworkOrder)
{
    if (ParsePlainDotted(text, nAddressNetworkOrder))
        return true;
    // inet_aton accepts the classic forms (octal, hex, fewer than four parts) but also
    // any white space and anything after it, and it stops at a NUL; the classic parser
    // took nothing but the address up to the end of the text.
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEFxX.") != std::string::npos)
        return false;
    in_addr address{};
    if (inet_aton(text.c_str(), &address) == 0)
        return false;
    if (address.s_addr == INADDR_NONE)
        return false;
    nAddressNetworkOrder = address.s_addr;
    return true;
}

std::string FormatDottedAddress(std::uint32_t nAddressNetworkOrder)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&nAddressNetworkOrder);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}
