// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TcpConnector.h"

#include "platform/NameResolver.h"
#include "platform/SocketErrors.h"
#include "platform/TcpSocket.h"

CTcpConnector::CTcpConnector(CEventLoop& loop, CNameResolver& resolver)
    : m_resolver(resolver), m_timer(loop)
{
}

CTcpConnector::~CTcpConnector()
{
    // Dropping the pending lookup, the timer and the stored callback keeps any of them from
    // calling into a destroyed connector.
    Cancel();
}

int CTcpConnector::Resolve(const std::string& strHost, std::string& strAddressNow,
                           std::function<void(int, const std::string&)> onResolved)
{
    // A new resolve first drops any earlier lookup or pending connect.
    Cancel();
    strAddressNow.clear();
    std::uint32_t nAddress;
    // A dotted address needs no lookup; it is remembered so that a Connect given the same text
    // reuses the parsed value.
    if (ParseDottedAddress(strHost, nAddress)) {
        strAddressNow = strHost;
        m_strParsed = strHost;
        m_nParsed = nAddress;
        return 0;
    }
    int nError = 0;
    // A nonzero lookup id means the resolver will call back; 0 means it failed at once.
    m_nLookup = m_resolver.Resolve(
        strHost,
        [this, onResolved = std::move(onResolved)](int nCode, const std::string& address) {
            // Cleared before onResolved, so a Cancel made from inside it does not cancel a
            // finished lookup.
            m_nLookup = 0;
            // A name with no IPv4 address: nothing to connect to.
            onResolved(nCode == 0 && address.empty() ? WSANO_DATA : nCode, address);
        },
        nError);
    // With no id and no error code the result is WSANO_RECOVERY, so 0 is never returned without a
    // callback to follow.
    if (m_nLookup == 0)
        return nError != 0 ? nError : WSANO_RECOVERY;
    return 0;
}

int CTcpConnector::Connect(CTcpSocket& socket, const std::string& strAddress, std::uint16_t nPort,
                           unsigned nTimeoutMs, std::function<void(int)> onDone)
{
    std::uint32_t nAddress = m_nParsed;
    if ((m_strParsed.empty() || strAddress != m_strParsed) && !ParseDottedAddress(strAddress, nAddress))
        return WSAEINVAL;
    m_onConnected = std::move(onDone);
    const int nError = socket.Connect(nAddress, nPort, [this](int nCode) {
        // The outcome stops the limit, so the timer cannot report a second result.
        m_timer.Stop();
        // The callback may end the owner, and this with it.
        const auto onConnected = std::move(m_onConnected);
        onConnected(nCode);
    });
    if (nError != 0) {
        m_onConnected = nullptr;
        return nError;
    }
    // The limit starts only once socket.Connect accepted; on expiry, closing the socket drops its
    // pending callback.
    m_timer.Start(nTimeoutMs, [this, &socket] {
        socket.Close();
        const auto onConnected = std::move(m_onConnected);
        onConnected(WSAETIMEDOUT);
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
    m_onConnected = nullptr;
}
