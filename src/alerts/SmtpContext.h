// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "platform/TcpConnector.h"
#include "platform/TlsContext.h"

class CEventLoop;
class CNameResolver;
class CSMTP;
class CSocketNotifySink;

// What the mail dialogues run on, and the dialogues that are running. Ending it ends
// them, silently.
class CSmtpContext {
public:
    static constexpr unsigned kConnectTimeoutMs = CTcpConnector::kConnectTimeoutMs;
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
    // Logs how a dialogue ended: "E-mail sent." or "E-mail error: ..." (the error's text
    // as told, else the socket error's text, or the server's refusal).
    void ReportOutcome(const CSMTP& dialogue, std::int32_t nKind, const std::string* pErrorText) const;
    // The line an outcome is logged as; false when the notification tells none (the end
    // of a dialogue whose error was told already).
    static bool OutcomeText(const CSMTP& dialogue, std::int32_t nKind, const std::string* pErrorText,
                            std::string& strOut);

    CEventLoop& m_loop;
    CNameResolver& m_resolver;
    CSocketNotifySink* const* m_ppSink = nullptr;
    CTlsContext m_tls;
    unsigned m_nConnectTimeoutMs = kConnectTimeoutMs;
    unsigned m_nReplyTimeoutMs = kReplyTimeoutMs;
    // Where the outcome lines go (the program's log, level 0); empty: nowhere.
    std::function<void(const std::string& line)> m_fnLog;

private:
    friend class CSMTP;
    std::unordered_set<CSMTP*> m_dialogues;
};
