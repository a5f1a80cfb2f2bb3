// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TlsContext.h"

#include <openssl/ssl.h>

CTlsContext::CTlsContext() = default;
CTlsContext::~CTlsContext() = default;

void CTlsContext::CFree::operator()(ssl_ctx_st* p) const
{
    SSL_CTX_free(p);
}

ssl_ctx_st* CTlsContext::Get()
{
    if (m_bTried)
        return m_pCtx.get();
    m_bTried = true;
    std::unique_ptr<SSL_CTX, CFree> pCtx(SSL_CTX_new(TLS_client_method()));
    if (!pCtx || SSL_CTX_set_min_proto_version(pCtx.get(), TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_default_verify_paths(pCtx.get()) != 1)
        return nullptr;
    SSL_CTX_set_verify(pCtx.get(), SSL_VERIFY_PEER, nullptr);
    // A mail server that closes without saying goodbye in TLS ends the stream like a
    // plain close: the dialogue's own framing tells a complete reply from a cut one.
    SSL_CTX_set_options(pCtx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Output is retried from a buffer that may move and grow between attempts.
    SSL_CTX_set_mode(pCtx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    m_pCtx = std::move(pCtx);
    return m_pCtx.get();
}
