// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/Smtp.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Version.h"
#include "alerts/SmtpContext.h"
#include "alerts/SmtpReply.h"
#include "persistence/CodePage.h"
#include "platform/EventLoop.h"
#include "platform/MessageFormat.h"
#include "platform/NameResolver.h"
#include "platform/SocketErrors.h"
#include "platform/TlsConnection.h"

namespace {
// A queued line holds at most this many characters (UTF-16 units) once formatted.
constexpr std::size_t kMaxLine = 1022;
// The body goes out in pieces of at most this many characters.
constexpr std::size_t kBodyPiece = 510;
constexpr std::size_t kMaxRecipients = 10;
constexpr unsigned kRetryMs = 10;
constexpr std::int32_t kSmtpPort = 25;
constexpr std::int32_t kSmtpsPort = 465;
const char* const kNoStartTls = "The server does not offer STARTTLS";

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The leading part of text that fits in nUnits UTF-16 units, whole characters only.
std::string CutToUnits(std::string text, std::size_t nUnits)
{
    std::size_t nUsed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (IsContinuation(b))
            continue;
        nUsed += b >= 0xF0 ? 2 : 1;
        if (nUsed > nUnits) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Header values and addresses are single lines: a CR or LF in them would start a
// header or a command of the sender's choosing.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const char* pszBlanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(pszBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(pszBlanks) - first + 1);
}

// The body as SMTP carries it: every line ends in CR LF, and a line that begins with
// a period gets a second one, so no line of the text can end the data early.
std::string TransparentBody(const std::string& body)
{
    std::string out;
    out.reserve(body.size() + 16);
    bool bLineStart = true;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            out += "\r\n";
            bLineStart = true;
            continue;
        }
        if (bLineStart && c == '.')
            out += '.';
        out += c;
        bLineStart = false;
    }
    return out;
}

// Pieces of at most nUnits UTF-16 units; a character is never split.
std::vector<std::string> CutIntoPieces(const std::string& text, std::size_t nUnits)
{
    std::vector<std::string> pieces;
    std::size_t nStart = 0;
    std::size_t nUsed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (IsContinuation(b))
            continue;
        const std::size_t n = b >= 0xF0 ? 2 : 1;
        if (nUsed + n > nUnits) {
            pieces.push_back(text.substr(nStart, i - nStart));
            nStart = i;
            nUsed = 0;
        }
        nUsed += n;
    }
    if (nStart < text.size())
        pieces.push_back(text.substr(nStart));
    return pieces;
}

// The locale's character set stands where the text is sent in the ANSI code page;
// text it cannot hold goes as it is.
std::string ToWire(const std::string& text)
{
    std::string out;
    return Utf8ToLocale(text, out) ? out : text;
}

std::string DateHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S", &local);
    const long nOffsetMinutes = local.tm_gmtoff / 60;
    const long nAbs = std::labs(nOffsetMinutes);
    return Sprintf("Date: %s %c%02ld%02ld\r\n", std::string(buffer, n).c_str(), nOffsetMinutes < 0 ? '-' : '+',
                   nAbs / 60, nAbs % 60);
}

bool BeginsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether an EHLO reply lists the extension: one of its lines is "250-NAME" or
// "250 NAME", perhaps followed by parameters.
bool OffersExtension(const std::string& reply, std::string_view name)
{
    for (std::size_t nLine = 0; nLine < reply.size();) {
        std::size_t nEnd = reply.find('\n', nLine);
        if (nEnd == std::string::npos)
            nEnd = reply.size();
        std::string line = reply.substr(nLine, nEnd - nLine);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.size() >= 4 + name.size() && strncasecmp(line.c_str() + 4, name.data(), name.size()) == 0 &&
            (line.size() == 4 + name.size() || line[4 + name.size()] == ' '))
            return true;
        nLine = nEnd + 1;
    }
    return false;
}

bool IsTlsFailure(int nCode)
{
    return nCode == TLS_E_WRONG_HOST || nCode == TLS_E_UNTRUSTED || nCode == TLS_E_FAILED;
}
}  // namespace

CSMTP::CSMTP(CSmtpContext& context, CSMTP** ppSlot)
    : CZAsyncSocket(true, nullptr),
      m_context(context),
      m_ppSlot(ppSlot),
      m_socket(context.m_loop),
      m_connector(context.m_loop, context.m_resolver),
      m_timeout(context.m_loop),
      m_retry(context.m_loop)
{
    m_context.m_dialogues.insert(this);
    if (m_ppSlot)
        *m_ppSlot = this;
}

CSMTP::~CSMTP()
{
    Close();
    m_context.m_dialogues.erase(this);
    // A later dialogue of the same owner may hold the slot by now.
    if (m_ppSlot && *m_ppSlot == this)
        *m_ppSlot = nullptr;
}

bool CSMTP::SendMail(CSmtpContext& context, CSMTP** ppSlot, const std::string& server, const std::string& from,
                     const std::string& to, const std::string& subject, const std::string& body, bool bAuthenticate,
                     const std::string& user, const std::string& password, EEmailSecurity eSecurity,
                     std::function<void(const std::string& strOutcome)> fnOutcome)
{
    auto* pDialogue = new CSMTP(context, ppSlot);  // deletes itself
    pDialogue->m_eSecurity = eSecurity;
    pDialogue->m_fnOutcome = std::move(fnOutcome);
    std::string host = server;
    pDialogue->m_nPort = eSecurity == EEmailSecurity::kTls ? kSmtpsPort : kSmtpPort;
    if (const std::size_t colon = server.find(':'); colon != std::string::npos) {
        host = server.substr(0, colon);
        pDialogue->m_nPort = std::atoi(server.c_str() + colon + 1);
    }
    pDialogue->m_strHost = host;
    pDialogue->QueueDialogue(from, to, subject, body, bAuthenticate, user, password);
    return pDialogue->Start(host);
}

void CSMTP::QueueLine(bool bCommand, std::string text)
{
    m_queue.push_back({bCommand, CutToUnits(std::move(text), kMaxLine)});
}

void CSMTP::QueueDialogue(const std::string& fromText, const std::string& toText, const std::string& subjectText,
                          const std::string& body, bool bAuthenticate, const std::string& user,
                          const std::string& password)
{
    const std::string from = OneLine(fromText);
    const std::string to = OneLine(toText);
    const std::string subject = OneLine(subjectText);

    const std::size_t at = from.find('@');
    const std::string domain = at == std::string::npos ? std::string("localhost") : from.substr(at + 1);
    if (m_eSecurity == EEmailSecurity::kStartTls) {
        // TLS first; inside it the server is greeted again, and the rest follows.
        QueueLine(true, Sprintf("EHLO %s\r\n", domain.c_str()));
        QueueLine(true, "STARTTLS\r\n");
    }
    if (bAuthenticate && !user.empty()) {
        QueueLine(true, Sprintf("EHLO %s\r\n", domain.c_str()));
        QueueLine(true, "AUTH LOGIN\r\n");
        QueueLine(true, EncodeBase64(ToWire(user)) + "\r\n");
        QueueLine(true, EncodeBase64(ToWire(password)) + "\r\n");
    } else {
        QueueLine(true, Sprintf(m_eSecurity == EEmailSecurity::kStartTls ? "EHLO %s\r\n" : "HELO %s\r\n",
                                domain.c_str()));
    }
    QueueLine(true, Sprintf("MAIL FROM:<%s>\r\n", from.c_str()));

    std::vector<std::string> recipients;
    for (std::size_t pos = 0; recipients.size() < kMaxRecipients;) {
        const std::size_t semicolon = to.find(';', pos);
        const std::size_t nEnd = semicolon == std::string::npos ? to.size() : semicolon;
        std::string address = Trim(to.substr(pos, nEnd - pos));
        if (address.empty())
            break;
        recipients.push_back(std::move(address));
        if (semicolon == std::string::npos)
            break;
        pos = semicolon + 1;
    }
    std::string header;
    for (const std::string& address : recipients) {
        QueueLine(true, Sprintf("RCPT TO:<%s>\r\n", address.c_str()));
        header += (header.empty() ? "<" : ", <") + address + ">";
    }
    if (recipients.size() <= 1)
        header = to;

    QueueLine(true, "DATA\r\n");
    QueueLine(false, DateHeader());
    QueueLine(false, Sprintf("From: %s\r\n", from.c_str()));
    QueueLine(false, Sprintf("Subject: %s\r\n", subject.c_str()));
    QueueLine(false, Sprintf("To: %s\r\n", header.c_str()));
    QueueLine(false, "Content-Type: text/plain; charset=ISO-8859-1\r\n");
    const std::string mailer = Sprintf("%s v%s", kestrelon::version::kAppName, kestrelon::version::kVersionText);
    QueueLine(false, Sprintf("X-Mailer: %s %s\r\n\r\n", kestrelon::version::kCompanyName, mailer.c_str()));
    for (std::string& piece : CutIntoPieces(TransparentBody(body), kBodyPiece))
        QueueLine(false, std::move(piece));
    QueueLine(false, "\r\n.\r\n");
    QueueLine(true, "QUIT\r\n");
}

std::string CSMTP::EncodeBase64(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

bool CSMTP::Start(const std::string& host)
{
    if (const int nError = m_socket.Open(); nError != 0) {
        Fail(nError);
        return false;
    }
    m_socket.SetNoDelay();  // a dialogue of short lines; a failure only costs time
    std::string address;
    const int nError =
        m_connector.Resolve(host, address, [this](int nCode, const std::string& found) { OnResolved(nCode, found); });
    if (nError != 0) {
        Fail(nError);
        return false;
    }
    if (!address.empty())
        OnResolved(0, address);
    return true;
}

void CSMTP::OnResolved(int nError, const std::string& address)
{
    if (nError == 0)
        nError = m_connector.Connect(m_socket, address, static_cast<std::uint16_t>(m_nPort),
                                     m_context.m_nConnectTimeoutMs, [this](int nCode) { OnConnect(nCode); });
    if (nError != 0)
        Fail(nError);
}

void CSMTP::OnConnect(int nError)
{
    if (nError != 0) {
        Fail(nError);
        return;
    }
    if (m_eSecurity == EEmailSecurity::kTls) {
        StartTls();
        return;
    }
    // The server speaks first.
    m_socket.WatchReadable([this] { OnReceive(); });
    WaitForReply(m_context.m_nReplyTimeoutMs);
}

bool CSMTP::StartTls()
{
    // Whatever came in plain after the server's go-ahead is not taken for its words
    // inside TLS.
    m_strIncoming.clear();
    m_pTls = std::make_unique<CTlsConnection>(m_context.m_tls, m_socket);
    // The session of the last mail to this server is offered again: the next message
    // skips the certificate and most of the handshake.
    const std::string service =
        std::to_string(m_nPort) + (m_eSecurity == EEmailSecurity::kTls ? " tls" : " starttls");
    if (const int nError = m_pTls->Handshake(m_strHost, service, [this](int nCode) { OnSecured(nCode); });
        nError != 0) {
        Fail(nError);
        return false;
    }
    // The handshake is the server's answer: it gets the time of a reply.
    WaitForReply(m_context.m_nReplyTimeoutMs);
    return true;
}

void CSMTP::OnSecured(int nError)
{
    m_timeout.Stop();
    if (nError != 0) {
        Fail(nError);
        return;
    }
    m_pTls->WatchReadable([this] { OnReceive(); });
    if (!m_bGreeted) {
        WaitForReply(m_context.m_nReplyTimeoutMs);  // TLS from the start: now the greeting
    } else if (!SendHead()) {                        // after STARTTLS: EHLO again
        return;
    }
    if (m_pTls->HasPending())
        OnReceive();
}

long CSMTP::Receive(char* buffer, std::size_t nSize)
{
    return m_pTls ? m_pTls->Receive(buffer, nSize) : m_socket.Receive(buffer, nSize);
}

void CSMTP::WaitForReply(unsigned nMs)
{
    m_timeout.Start(nMs, [this] { Fail(WSAETIMEDOUT); });
}

void CSMTP::OnReceive()
{
    bool bClosed = false;
    int nError = 0;
    char buffer[4096];
    for (;;) {
        const long n = Receive(buffer, sizeof buffer);
        if (n > 0) {
            m_strIncoming.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            bClosed = true;
        else if (-n != WSAEWOULDBLOCK)
            nError = static_cast<int>(-n);
        break;
    }
    // What arrived before a reset is answered first: a server that resets the
    // connection right after its goodbye has taken the message all the same.
    std::string reply;
    while (TakeReply(reply)) {
        if (!OnReply(reply))
            return;
    }
    if (nError != 0) {
        Fail(nError);
    } else if (bClosed) {
        // The server went before the dialogue ended (its answer to QUIT ends it).
        Fail(WSAECONNRESET);
    } else if (m_strIncoming.size() > kMaxSmtpReplyBytes) {
        Fail(WSAEMSGSIZE);
    }
}

bool CSMTP::TakeReply(std::string& reply)
{
    return TakeSmtpReply(m_strIncoming, reply);
}

bool CSMTP::OnReply(const std::string& reply)
{
    m_timeout.Stop();
    m_strReply = LocaleToUtf8(reply);
    if (!m_bGreeted) {
        m_bGreeted = 1;  // the greeting; its code is not looked at
    } else if (!m_queue.empty()) {
        const CEntry answered = m_queue.front();
        const bool bRefused = !CheckReply();
        m_queue.pop_front();  // the answered line, or what a refusal left before QUIT
        // After a refusal the server is reset before QUIT; a refused RSET or QUIT
        // ends the dialogue as it stands.
        if (bRefused && !(answered.bCommand && (BeginsWith(answered.strText, "RSET") ||
                                                BeginsWith(answered.strText, "QUIT")))) {
            m_queue.push_front({true, "RSET\r\n"});
        } else if (!bRefused && BeginsWith(answered.strText, "STARTTLS")) {
            return StartTls();
        } else if (!bRefused && !m_queue.empty() && BeginsWith(m_queue.front().strText, "STARTTLS") &&
                   !OffersExtension(m_strReply, "STARTTLS")) {
            // Never a fall-back to plain: no login, no message, only goodbye.
            m_strErrorReply = kNoStartTls;
            m_queue.assign(1, CEntry{true, "QUIT\r\n"});
        }
    }
    if (!m_queue.empty())
        return SendHead();
    Finish();
    return false;
}

bool CSMTP::CheckReply()
{
    const int nCode = std::atoi(m_strReply.c_str());
    const std::string& head = m_queue.front().strText;
    const bool bAccepted = nCode == 235 || nCode == 250 || nCode == 334 ||
                           (nCode == 354 && BeginsWith(head, "DATA")) || (nCode == 221 && BeginsWith(head, "QUIT")) ||
                           (nCode == 220 && BeginsWith(head, "STARTTLS"));
    if (!bAccepted) {
        // What follows the data's end, QUIT, is all that is left to do.
        while (m_queue.size() > 2)
            m_queue.pop_front();
        // The first refusal is the one that says why the mail was not sent.
        if (m_strErrorReply.empty())
            m_strErrorReply = m_strReply;
    }
    if (m_queue.size() == 1)
        Notify(NOTIFY_DONE, 0, nullptr);  // QUIT was answered: the dialogue is over
    return bAccepted;
}

bool CSMTP::SendHead()
{
    std::string out = ToWire(m_queue.front().strText);
    while (!m_queue.front().bCommand && m_queue.size() > 1 && !m_queue[1].bCommand) {
        m_queue.pop_front();
        out += ToWire(m_queue.front().strText);
    }
    if (!Write(out))
        return false;
    WaitForReply(m_context.m_nReplyTimeoutMs);
    return true;
}

bool CSMTP::Write(const std::string& text)
{
    m_strOutgoing += text;
    return Flush();
}

bool CSMTP::Flush()
{
    while (!m_strOutgoing.empty()) {
        const long n = m_pTls ? m_pTls->Send(m_strOutgoing.data(), m_strOutgoing.size())
                              : m_socket.Send(m_strOutgoing.data(), m_strOutgoing.size());
        if (n > 0) {
            m_strOutgoing.erase(0, static_cast<std::size_t>(n));
        } else if (n == -WSAEWOULDBLOCK || n == 0) {
            // The socket is full; the rest goes a moment later.
            if (!m_retry.IsActive())
                m_retry.Start(kRetryMs, [this] { Flush(); });
            return true;
        } else {
            Fail(static_cast<int>(-n));
            return false;
        }
    }
    return true;
}

void CSMTP::Finish()
{
    delete this;
}

void CSMTP::Close()
{
    m_connector.Cancel();
    m_timeout.Stop();
    m_retry.Stop();
    m_pTls.reset();  // before its socket
    m_socket.Close();
    CZAsyncSocket::Close();
}

void CSMTP::OnError(int nCode)
{
    // A TLS failure carries its reason, which the code's text alone does not say.
    const std::string* pText = IsTlsFailure(nCode) && m_pTls && !m_pTls->ErrorText().empty()
                                   ? &m_pTls->ErrorText()
                                   : nullptr;
    Notify(NOTIFY_ERROR, nCode, pText);
}

void CSMTP::Notify(std::int32_t nKind, std::int64_t nValue, const std::string* pText)
{
    SetNotifySink(m_context.GetSink());
    CZAsyncSocket::Notify(nKind, nValue, pText);
    if (nKind == NOTIFY_PROGRESS)
        return;
    m_context.ReportOutcome(*this, nKind, pText);
    std::string strOutcome;
    if (m_fnOutcome && CSmtpContext::OutcomeText(*this, nKind, pText, strOutcome)) {
        const auto fnOutcome = std::move(m_fnOutcome);
        m_fnOutcome = nullptr;
        fnOutcome(strOutcome);
    }
}
