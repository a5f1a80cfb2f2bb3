// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <unordered_set>

#include "platform/TlsContext.h"

class CEventLoop;
class CNameResolver;
class CSMTP;
class CSocketNotifySink;

// What the mail dialogues run on, and the dialogues that are running. Ending it ends
// them, silently.
class CSmtpContext {
public:
    // A connection attempt ends after this with 10060, as every connection does.
    static constexpr unsigned kConnectTimeoutMs = 21000;
    // Each reply of the server is waited for this long, then the dialogue fails with
    // 10060: a server that accepts and then says nothing must not hold it forever.
    static constexpr unsigned kReplyTimeoutMs = 5 * 60 * 1000;

    CSmtpContext(CEventLoop& loop, CNameResolver& resolver) : m_loop(loop), m_resolver(resolver) {}
    ~CSmtpContext();
    CSmtpContext(const CSmtpContext&) = delete;
    CSmtpContext& operator=(const CSmtpContext&) = delete;

    // Where the receiver of the dialogues' notifications is kept (the main window's
    // place in the settings); read at each notification, so one that has gone is not
    // called. Null: nobody is told.
    CSocketNotifySink* GetSink() const { return m_ppSink ? *m_ppSink : nullptr; }
    std::size_t RunningCount() const { return m_dialogues.size(); }

    CEventLoop& m_loop;
    CNameResolver& m_resolver;
    CSocketNotifySink* const* m_ppSink = nullptr;
    CTlsContext m_tls;
    unsigned m_nConnectTimeoutMs = kConnectTimeoutMs;
    unsigned m_nReplyTimeoutMs = kReplyTimeoutMs;

private:
    friend class CSMTP;
    std::unordered_set<CSMTP*> m_dialogues;
};
