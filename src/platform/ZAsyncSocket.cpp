// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ZAsyncSocket.h"

#include "platform/ErrorCodes.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

namespace {
// The string-table entry used when neither the socket texts nor the system texts give a text for a
// code.
constexpr unsigned kUnknownErrorText = 9999;
// Codes from kFirstSocketCode to kLastSocketCode, both included, are looked up first in the string
// table under their own value.
constexpr int kFirstSocketCode = 10000;
constexpr int kLastSocketCode = 11999;
}  // namespace

// The number of auto-delete sockets alive now; the constructor raises it and the destructor lowers
// it.
int CZAsyncSocket::s_nLiveAutoDelete = 0;

CZAsyncSocket::CZAsyncSocket(bool bAutoDelete, CZAsyncSocket** ppHolder)
    : m_ppHolder(ppHolder), m_bAutoDelete(bAutoDelete)
{
    if (m_bAutoDelete)
        ++s_nLiveAutoDelete;
}

CZAsyncSocket::~CZAsyncSocket()
{
    // Only the base part is closed here; a derived class closes its own part first.
    m_bCancelReported = false;
    m_nLastError = 0;
    // Clearing the owner's pointer lets the owner see that the socket is gone, also when Fail
    // deleted it.
    if (m_ppHolder)
        *m_ppHolder = nullptr;
    if (m_bAutoDelete)
        --s_nLiveAutoDelete;
}

void CZAsyncSocket::Close()
{
    m_bCancelReported = false;
    m_nLastError = 0;
}

void CZAsyncSocket::Notify(std::int32_t nKind, std::int64_t nValue, const std::string* pText)
{
    if (!m_pNotifySink)
        return;
    const SOCKET_NOTIFY notify{this, nKind, nValue, pText};
    m_pNotifySink->OnSocketNotify(notify);
}

void CZAsyncSocket::OnError(int nCode)
{
    Notify(NOTIFY_ERROR, nCode, nullptr);
}

void CZAsyncSocket::Fail(int nCode)
{
    // Zero means no error, so it is neither reported nor allowed to finish the socket.
    if (nCode == 0)
        return;
    const int nPrevious = m_nLastError;
    m_nLastError = nCode;
    // The cancel code is reported once until Close or destruction resets m_bCancelReported; every
    // other code is reported each time.
    if (nCode != WSAEINTR) {
        OnError(nCode);
    } else if (!m_bCancelReported) {
        m_bCancelReported = true;
        OnError(nCode);
    }
    // Only the first non-zero code since the last Close finishes the socket. A later Fail sees
    // nPrevious set and only reports. Close resets m_nLastError, so the next failure after it
    // finishes the socket again.
    if (nPrevious == 0) {
        // After delete this nothing touches the object, so this must stay the last step.
        if (m_bAutoDelete)
            delete this;
        else
            Close();
    }
}

void CZAsyncSocket::Cancel()
{
    Fail(WSAEINTR);
}

bool CZAsyncSocket::FormatError(int nCode, std::string& strOut)
{
    strOut.clear();
    if (nCode == 0)
        return false;
    // Example: 10061 lies in the range, so the table is tried first; 2 goes straight to the system
    // text.
    if (nCode >= kFirstSocketCode && nCode <= kLastSocketCode)
        strOut = LoadString(static_cast<unsigned>(nCode));
    if (strOut.empty())
        strOut = SystemMessageText(nCode);
    if (strOut.empty()) {
        strOut = LoadString(kUnknownErrorText);
        return false;
    }
    return true;
}
