// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

struct ssl_ctx_st;

// The settings every secure connection of the program shares: TLS 1.2 or later, and the
// server's certificate checked against the system's certificate store (SSL_CERT_FILE
// and SSL_CERT_DIR name another one). The store is read at the first connection, so a
// program that never uses TLS never pays for it.
class CTlsContext {
public:
    CTlsContext();
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    // Null when the library could not set itself up (then no connection can be secured).
    ssl_ctx_st* Get();

private:
    struct CFree {
        void operator()(ssl_ctx_st* p) const;
    };
    std::unique_ptr<ssl_ctx_st, CFree> m_pCtx;
    bool m_bTried = false;
};
