// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

struct COpenSsl;
struct ssl_ctx_st;
struct ssl_session_st;

// The settings every secure connection of the program shares: TLS 1.2 or later, and the
// server's certificate checked against the system's certificate store (SSL_CERT_FILE
// and SSL_CERT_DIR name another one). The TLS library is loaded and the store read at
// the first connection, so a program that never uses TLS never pays for it.
class CTlsContext {
public:
    // pszLibrary: the TLS library's file; null for the system's.
    explicit CTlsContext(const char* pszLibrary = nullptr);
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    // Null when TLS cannot be used here (then no connection can be secured, and
    // FailureReason says why).
    ssl_ctx_st* Get();
    // The library's functions; set once Get gave a context.
    const COpenSsl& Api() const { return *m_pApi; }
    // Why Get gave none, e.g. "the TLS library libssl.so.3 could not be loaded".
    const std::string& FailureReason() const { return m_strFailure; }

    // The last session a server gave under key (its host name first), kept to be
    // offered on the next connection to it, which then skips the certificate and most
    // of the handshake. A session is only ever offered under the key it was made with,
    // so it never vouches for another host. TakeSession gives the caller the reference;
    // null when there is none that the server still takes.
    void KeepSession(const std::string& key, ssl_session_st* pSession);
    ssl_session_st* TakeSession(const std::string& key);

private:
    // Whether the session may no longer be offered at the time now.
    bool IsExpired(ssl_session_st* pSession, std::time_t now) const;
    void FreeSession(ssl_session_st* pSession) const;

    struct CFree {
        const COpenSsl* pApi;
        void operator()(ssl_ctx_st* p) const;
    };
    const char* m_pszLibrary;
    const COpenSsl* m_pApi = nullptr;
    std::unique_ptr<ssl_ctx_st, CFree> m_pCtx;
    std::unordered_map<std::string, ssl_session_st*> m_sessions;
    std::string m_strFailure;
    bool m_bTried = false;
};
