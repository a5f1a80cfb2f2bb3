// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>

class CTcpSocket;
class CTlsContext;
struct COpenSsl;
struct ssl_st;

// Why a secure connection failed, as system codes with texts of their own.
enum : int {
    TLS_E_WRONG_HOST = -2146893022,  // the certificate names another host
    TLS_E_UNTRUSTED = -2146893019,   // the certificate does not chain to a trusted one
    TLS_E_FAILED = -2146893018,      // the handshake or a record failed
};

// TLS on a connected socket, non-blocking on the loop: the handshake, then reads and
// writes with the socket's own conventions. The socket's watches are used for the
// handshake and for what TLS needs to read or write between records.
class CTlsConnection {
public:
    CTlsConnection(CTlsContext& context, CTcpSocket& socket);
    ~CTlsConnection();
    CTlsConnection(const CTlsConnection&) = delete;
    CTlsConnection& operator=(const CTlsConnection&) = delete;

    // Starts the handshake with the server known as host (a name or a dotted address);
    // its certificate must chain to the certificate store and name that host. service
    // tells the server's services on that host apart (its port and protocol): the
    // session of the last connection to the same host and service is offered for
    // resumption, and this connection's session is kept for the next one when it ends
    // well. onDone(0) once the connection is secure, onDone(code) when it failed; it
    // runs from the loop and may destroy this object. Returns 0 when under way, else the
    // code of an immediate failure.
    int Handshake(const std::string& host, const std::string& service, std::function<void(int nCode)> onDone);

    // Once secure: onReadable runs whenever a Receive may give something.
    void WatchReadable(std::function<void()> onReadable);
    // As the socket's: bytes read (0 at the peer's close), or -code (-10035: nothing yet).
    long Receive(char* buffer, std::size_t nSize);
    // As the socket's: bytes taken, or -code (-10035: try again later, with the same
    // bytes at the front).
    long Send(const char* data, std::size_t nSize);

    // The text of the last failure with its reason, e.g. "The server's certificate is
    // not trusted (self-signed certificate)"; empty when the code's own text says it all.
    const std::string& ErrorText() const { return m_strError; }
    // Whether received bytes wait inside TLS (whole records or read ahead), where the
    // socket's watch does not see them.
    bool HasPending() const;

private:
    const COpenSsl& Api() const;
    void BeginCall();
    void Continue();
    // Maps the result of an operation: 0 when it may be retried once the socket is
    // ready again (the watch is set for it), else a code.
    int Outcome(int nResult, bool bHandshake);
    void WatchFor(int nSslError);
    // Keeps the failure's text; returns nCode.
    int Fail(int nCode, const std::string& reason);

    struct CBio;

    CTlsContext& m_context;
    CTcpSocket& m_socket;
    std::unique_ptr<CBio> m_pBio;  // what the library's reads and writes go through
    ssl_st* m_pSsl = nullptr;
    bool m_bSecure = false;
    bool m_bFailed = false;      // TLS failed: the session is not kept
    std::string m_strSessionKey;  // the host, and the service on it
    std::function<void(int)> m_onHandshake;
    std::function<void()> m_onReadable;
    std::string m_strError;
};
