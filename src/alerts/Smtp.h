// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "alerts/EmailSecurity.h"
#include "platform/ZAsyncSocket.h"
#include "platform/LoopTimer.h"
#include "platform/TcpConnector.h"
#include "platform/TcpSocket.h"

class CSmtpContext;
class CTlsConnection;

// One e-mail: the whole dialogue is queued before connecting, then played against the
// server's replies. Plain HELO, or EHLO with AUTH LOGIN; in TLS from the first byte,
// or after EHLO and STARTTLS (then EHLO again inside TLS; a server that does not offer
// STARTTLS gets QUIT and nothing else). Deletes itself when the dialogue ends or fails;
// the outcome goes to the notification sink: an error (kind 1, with the reason's text
// for a TLS failure), or the end after QUIT was answered (kind 0, with the refusal
// that failed it, if any, as the error reply). Several may run at once.
class CSMTP final : public CZAsyncSocket {
public:
    // Starts sending; the dialogue stores itself in *ppSlot and clears it when it goes.
    // server: "host" (port 25, or 465 for TLS) or "host:port". False when it failed at
    // once (already reported). fnOutcome, when given, is told the outcome too, once, as
    // the log line says it.
    static bool SendMail(CSmtpContext& context, CSMTP** ppSlot, const std::string& server, const std::string& from,
                         const std::string& to, const std::string& subject, const std::string& body, bool bAuthenticate,
                         const std::string& user, const std::string& password,
                         EEmailSecurity eSecurity = EEmailSecurity::kNone,
                         std::function<void(const std::string& strOutcome)> fnOutcome = {});

    ~CSMTP() override;

    void Close() override;
    void Notify(std::int32_t nKind, std::int64_t nValue, const std::string* pText) override;
    void OnError(int nCode) override;
    std::string GetErrorReply() const override { return m_strErrorReply; }

    // Base64 as the login sends it: standard alphabet, "=" padding, one line however
    // long (a login line broken in two is two lines to the server).
    static std::string EncodeBase64(std::string_view bytes);

    std::int32_t m_nPort = 25;
    std::int32_t m_bGreeted = 0;
    std::string m_strReply;  // the last reply
    std::string m_strErrorReply;

private:
    struct CEntry {
        bool bCommand;  // a command waits for its reply; data lines go out back to back
        std::string strText;
    };

    CSMTP(CSmtpContext& context, CSMTP** ppSlot);

    void QueueDialogue(const std::string& from, const std::string& to, const std::string& subject,
                       const std::string& body, bool bAuthenticate, const std::string& user,
                       const std::string& password);
    void QueueLine(bool bCommand, std::string text);

    // Each of these may end the dialogue, and with it this object; those that return a
    // boolean say whether it still lives (Start: whether it did not fail at once).
    bool Start(const std::string& host);
    void OnResolved(int nError, const std::string& address);
    void OnConnect(int nError);
    bool StartTls();
    void OnSecured(int nError);
    void OnReceive();
    long Receive(char* buffer, std::size_t nSize);
    bool OnReply(const std::string& reply);
    bool SendHead();
    bool Write(const std::string& text);
    bool Flush();
    void Finish();

    // Takes one complete reply (up to its last line, "ddd " or "ddd" and the line
    // end) off the received bytes; false while it is incomplete.
    bool TakeReply(std::string& reply);
    bool CheckReply();
    void WaitForReply(unsigned nMs);

    CSmtpContext& m_context;
    CSMTP** m_ppSlot;
    EEmailSecurity m_eSecurity = EEmailSecurity::kNone;
    std::string m_strHost;  // as the certificate must name it
    CTcpSocket m_socket;
    std::unique_ptr<CTlsConnection> m_pTls;  // once TLS has begun
    CTcpConnector m_connector;               // the server's address and the connection
    CLoopTimer m_timeout;                    // for each reply, and the handshake
    CLoopTimer m_retry;                      // for output the socket did not take at once
    std::deque<CEntry> m_queue;
    std::string m_strIncoming;  // received, not yet a whole reply
    std::string m_strOutgoing;  // to be sent
    std::function<void(const std::string&)> m_fnOutcome;
};
