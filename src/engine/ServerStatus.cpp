// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ServerStatus.h"

#include <new>

#include "engine/Server.h"
#include "platform/Clock.h"
#include "platform/Prefetch.h"
#include "platform/SocketErrors.h"
#include "engine/MonitoringContext.h"

namespace {
// Blocks of ended checks, for the next ones; each holds the next's address.
struct CSpareBlocks {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer sees a block used after its check ended only if it is freed.
    static constexpr unsigned kMax = 0;
#else
    static constexpr unsigned kMax = 1024;  // a tick's worth of checks (the list's limit)
#endif
    void* pFirst = nullptr;
    unsigned nCount = 0;

    ~CSpareBlocks()
    {
        while (pFirst) {
            void* pNext = *static_cast<void**>(pFirst);
            ::operator delete(pFirst);
            pFirst = pNext;
        }
        nCount = kMax;  // a check that ends later still frees its block
    }
};
thread_local CSpareBlocks t_spare;
}  // namespace

void* CServerStatus::operator new(std::size_t nSize)
{
    CSpareBlocks& spare = t_spare;
    if (!spare.pFirst)  // (the class is final: every block has its size)
        return ::operator new(nSize);
    void* pBlock = spare.pFirst;
    spare.pFirst = *static_cast<void**>(pBlock);
    --spare.nCount;
    // The next check takes the next block: it is fetched while this one runs.
    PrefetchObject(static_cast<const CServerStatus*>(spare.pFirst));
    return pBlock;
}

void CServerStatus::operator delete(void* pBlock)
{
    if (!pBlock)
        return;
    CSpareBlocks& spare = t_spare;
    if (spare.nCount == CSpareBlocks::kMax) {
        ::operator delete(pBlock);
        return;
    }
    *static_cast<void**>(pBlock) = spare.pFirst;
    spare.pFirst = pBlock;
    ++spare.nCount;
}


CServerStatus::CServerStatus(CMonitoringContext& context, CServer& owner, bool bManual)
    : CTickleHost(context.m_pProbeDriver, *context.m_pClock, true, nullptr),
      m_bManual(bManual ? 1 : 0),
      m_context(context),
      m_owner(owner)
{
    m_nTag = SERVER_SOCKET_TAG;
}

CServerStatus::~CServerStatus()
{
    if (m_owner.m_pStatus == this)
        m_owner.m_pStatus = nullptr;
}

void CServerStatus::OnResult(int nCode)
{
    CServer& m = m_owner;
    // Scheduled checks that end while the connection is down do not count.
    if (m_bManual == 0 && m_context.m_nConnState == 0)
        return;

    const COleDateTime now = m_context.m_pClock->Now();
    m.m_dtLastCheck = now;
    if (nCode == WSAEINTR)  // cancelled
        return;

    const bool bWasInAlert = m.m_bOk == 0 && m.m_nFailCount >= m.m_nAlertAfter;
    m.m_bPrevOk = m.m_bOk;
    m.m_bOk = nCode == 0 ? 1 : 0;
    if (m.m_bOk != m.m_bPrevOk)
        m_context.OnMonitorOkChanged();
    m.m_bAlertEnded = (nCode == 0 && bWasInAlert) ? 1 : 0;

    if (nCode == 0) {
        m.m_nLastError = 0;
        m.m_nFailCount = 0;
        m.m_bOk = 1;
        m.m_bAlertRaised = 0;
        // The row is refreshed by ProcessResult right below, under the same condition
        // (the list exists); refreshing it here as well would only do it twice.
    } else {
        ++m.m_nFailCount;
        ++m.m_nRunFailures;
        ++m.m_nFailures;
        // Equality, not "at least": lowering the threshold below the count does not
        // count another alert.
        if (m.m_nFailCount == m.m_nAlertAfter) {
            m.m_dtAlertStart = now;
            ++m.m_nRunAlerts;
            ++m.m_nAlerts;
        }
        m.m_nLastError = GetLastError();
    }
    m_context.ProcessResult(&m);
}
