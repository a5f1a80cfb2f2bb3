// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TcpConnector.h"

#include "platform/NameResolver.h"
#include "platform/SocketErrors.h"
#include "platform/TcpSocket.h"

CTcpConnector::CTcpConnector(CEventLoop& loop, CNameResolver& resolver) : m_resolver(resolver), m_timer(loop) {}

CTcpConnector::~CTcpConnector()
{
    Cancel();
}

int CTcpConnector::Resolve(const std::string& strHost, std::string& strAddressNow,
                           std::function<void(int, const std::string&)> onResolved)
{
    Cancel();
    strAddressNow.clear();
    std::uint32_t nAddress;
    if (ParseDottedAddress(strHost, nAddress)) {
        strAddressNow = strHost;
        return 0;
    }
    int nError = 0;
    m_nLookup = m_resolver.Resolve(
        strHost,
        [this, onResolved = std::move(onResolved)](int nCode, const std::string& address) {
            m_nLookup = 0;
            // A name with no IPv4 address: nothing to connect to.
            onResolved(nCode == 0 && address.empty() ? WSANO_DATA : nCode, address);
        },
        nError);
    if (m_nLookup == 0)
        return nError != 0 ? nError : WSANO_RECOVERY;
    return 0;
}

int CTcpConnector::Connect(CTcpSocket& socket, const std::string& strAddress, std::uint16_t nPort,
                           unsigned nTimeoutMs, std::function<void(int)> onDone)
{
    std::uint32_t nAddress;
    if (!ParseDottedAddress(strAddress, nAddress))
        return WSAEINVAL;
    auto pDone = std::make_shared<std::function<void(int)>>(std::move(onDone));
    const int nError = socket.Connect(nAddress, nPort, [this, pDone](int nCode) {
        m_timer.Stop();
        (*pDone)(nCode);
    });
    if (nError != 0)
        return nError;
    m_timer.Start(nTimeoutMs, [&socket, pDone] {
        socket.Close();
        (*pDone)(WSAETIMEDOUT);
    });
    return 0;
}

void CTcpConnector::Cancel()
{
    if (m_nLookup != 0) {
        m_resolver.Cancel(m_nLookup);
        m_nLookup = 0;
    }
    m_timer.Stop();
}
