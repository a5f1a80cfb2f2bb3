// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TickleHost.h"

#include "engine/ProbeDriver.h"
#include "platform/Clock.h"
#include "platform/ErrorCodes.h"

namespace {
constexpr std::size_t kAddressUnits = 31;  // the address field holds 32 units with the terminator
}  // namespace

CTickleHost::CTickleHost(CProbeDriver* pDriver, const CClock& clock, bool bAutoDelete, CZAsyncSocket** ppHolder)
    : CZAsyncSocket(bAutoDelete, ppHolder), m_pDriver(pDriver), m_clock(clock)
{
}

CTickleHost::~CTickleHost()
{
    // Abandoning first means the driver reports nothing more to a probe being destroyed.
    if (m_pDriver)
        m_pDriver->Abandon(*this);
}

void CTickleHost::Close()
{
    if (m_pDriver)
        m_pDriver->Abandon(*this);
    CZAsyncSocket::Close();
}

bool CTickleHost::Start(bool bPing, const std::string& strHost, std::uint32_t nPort, std::uint32_t nRttTimeout)
{
    // Closing first drops any earlier attempt, so a restarted probe reports only the new one.
    Close();
    m_bBusy = true;
    m_nPort = nPort;
    m_bPing = bPing;
    m_nRttTimeout = nRttTimeout;

    // Without a driver the probe fails with WSANOTINITIALISED; an error from Open also skips the
    // lookup.
    int nError = m_pDriver ? m_pDriver->Open(*this) : WSANOTINITIALISED;
    if (nError == 0) {
        Notify(NOTIFY_PROGRESS, PROGRESS_RESOLVING, &strHost);
        // The lookup may finish (and a failed probe delete itself) before this returns.
        nError = m_pDriver->Resolve(*this, strHost);
        if (nError == 0)
            return true;
    }
    Fail(nError);
    return false;
}

void CTickleHost::OnResolved(int nError, const std::string& strAddress)
{
    // A non-zero m_nLastError turns even a successful lookup into a failure with that code.
    if (nError == 0 && m_nLastError == 0) {
        // A numeric address written in an unusually long form would not fit the field.
        m_strAddress = strAddress.substr(0, kAddressUnits);
        Notify(NOTIFY_PROGRESS, PROGRESS_RESOLVED, &m_strAddress);
        Notify(NOTIFY_PROGRESS, PROGRESS_CONNECTING, &m_strAddress);
        // The start tick is taken just before Connect, so the round trip covers the connection and
        // not the lookup.
        m_nStartTick = m_clock.TickMs();
        int nCode = m_pDriver->Connect(*this);
        if (nCode == 0)
            return;
        Fail(nCode);
        return;
    }
    Fail(nError != 0 ? nError : (m_nLastError != 0 ? m_nLastError : WSAENOTCONN));
}

void CTickleHost::OnConnectEvent(int nError)
{
    if (nError != 0 || m_nLastError != 0) {
        Fail(nError != 0 ? nError : m_nLastError);
        return;
    }
    // For an echo the driver has already stored m_nRtt, so only a connection is timed here.
    if (!m_bPing)
        m_nRtt = m_clock.TickMs() - m_nStartTick;
    int nResult = 0;
    // A limit of 0 means none. With a limit of 500 and a round trip of 620 ms, ERROR_TIMEOUT is
    // reported although the connection succeeded.
    if (m_nRttTimeout != 0 && m_nRtt > m_nRttTimeout) {
        m_nLastError = ERROR_TIMEOUT;
        nResult = ERROR_TIMEOUT;
    } else {
        Notify(NOTIFY_PROGRESS, PROGRESS_CONNECTED, &m_strAddress);
    }
    m_bBusy = false;
    OnResult(nResult);
    // OnResult runs before the probe is deleted or closed, and no member may be touched after
    // delete this.
    if (IsAutoDelete())
        delete this;
    else
        Close();
}

void CTickleHost::OnError(int nCode)
{
    m_bBusy = false;
    OnResult(nCode);
    Notify(NOTIFY_ERROR, nCode, nullptr);
}

void CTickleHost::OnResult(int /*nCode*/)
{
    // Default handling only notifies completion; the sentinel and server checks override it
    // without calling it.
    Notify(NOTIFY_DONE, 0, nullptr);
}
