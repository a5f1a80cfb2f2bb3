// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/LoopTimer.h"

class CEventLoop;
class CNameResolver;
class CTcpSocket;

// The way to a TCP connection for everything that makes one (the probes, the mail
// client), in two steps, since a probe times its connection from the second: the host
// to an IPv4 address (a dotted address at once, a name through the resolver), then a
// connect that ends after the connect limit with 10060, as the program has always seen
// connection attempts end; the kernel's own SYN retries would take about two minutes.
// Loop thread only. Destroying it (or Cancel) drops what it waits for: nothing is
// called back afterwards.
class CTcpConnector {
public:
    static constexpr unsigned kConnectTimeoutMs = 21000;

    CTcpConnector(CEventLoop& loop, CNameResolver& resolver);
    ~CTcpConnector();
    CTcpConnector(const CTcpConnector&) = delete;
    CTcpConnector& operator=(const CTcpConnector&) = delete;

    // 0 or the code of an immediate failure. A dotted address is known at once: it is
    // stored in strAddressNow and onResolved is not called. A name leaves strAddressNow
    // empty; onResolved(0, dotted address) or onResolved(code, "") follows on the loop.
    int Resolve(const std::string& strHost, std::string& strAddressNow,
                std::function<void(int nError, const std::string& strAddress)> onResolved);
    // Connects socket (opened) to a dotted address and port: 0 with onDone(0 or code)
    // to follow, WSAETIMEDOUT (the socket closed) after nTimeoutMs; else the code of an
    // immediate failure.
    int Connect(CTcpSocket& socket, const std::string& strAddress, std::uint16_t nPort, unsigned nTimeoutMs,
                std::function<void(int nError)> onDone);
    void Cancel();

private:
    CNameResolver& m_resolver;
    CLoopTimer m_timer;  // the connect's limit
    std::function<void(int)> m_onConnected;
    std::uint64_t m_nLookup = 0;
    // The last dotted address Resolve read, which the connect that follows is usually
    // given back: it is not read twice.
    std::string m_strParsed;
    std::uint32_t m_nParsed = 0;
};
