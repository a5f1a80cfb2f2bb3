// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TlsContext.h"

#include <algorithm>

#include "platform/OpenSsl.h"

namespace {
// Servers a program sends mail through: a handful at most; beyond this the oldest
// session goes.
constexpr std::size_t kMaxSessions = 16;
}  // namespace

CTlsContext::CTlsContext(const char* pszLibrary)
    : m_pszLibrary(pszLibrary ? pszLibrary : COpenSsl::kLibraryFile), m_pCtx(nullptr, CFree{nullptr})
{
}

CTlsContext::~CTlsContext()
{
    for (const auto& [key, pSession] : m_sessions)
        FreeSession(pSession);
}

void CTlsContext::CFree::operator()(ssl_ctx_st* p) const
{
    pApi->SSL_CTX_free(p);
}

ssl_ctx_st* CTlsContext::Get()
{
    if (m_bTried)
        return m_pCtx.get();
    m_bTried = true;
    m_pApi = COpenSsl::Load(m_pszLibrary);
    if (!m_pApi) {
        m_strFailure = std::string("the TLS library ") + m_pszLibrary + " could not be loaded";
        return nullptr;
    }
    const COpenSsl& ssl = *m_pApi;
    std::unique_ptr<SSL_CTX, CFree> pCtx(ssl.SSL_CTX_new(ssl.TLS_client_method()), CFree{&ssl});
    if (!pCtx || ssl.SSL_CTX_ctrl(pCtx.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1 ||
        ssl.SSL_CTX_set_default_verify_paths(pCtx.get()) != 1) {
        const unsigned long nError = ssl.ERR_peek_error();
        const char* pszReason = nError != 0 ? ssl.ERR_reason_error_string(nError) : nullptr;
        m_strFailure = pszReason ? pszReason : "";
        return nullptr;
    }
    ssl.SSL_CTX_set_verify(pCtx.get(), SSL_VERIFY_PEER, nullptr);
    // A mail server that closes without saying goodbye in TLS ends the stream like a
    // plain close: the dialogue's own framing tells a complete reply from a cut one.
    ssl.SSL_CTX_set_options(pCtx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Records are read as many at a time as have arrived, not header and body apart:
    // a reply split into many records costs one system call, not two per record.
    ssl.SSL_CTX_ctrl(pCtx.get(), SSL_CTRL_SET_READ_AHEAD, 1, nullptr);
    // Output is retried from a buffer that may move and grow between attempts.
    ssl.SSL_CTX_ctrl(pCtx.get(), SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                     nullptr);
    m_pCtx = std::move(pCtx);
    return m_pCtx.get();
}

void CTlsContext::KeepSession(const std::string& key, ssl_session_st* pSession)
{
    if (const auto found = m_sessions.find(key); found != m_sessions.end()) {
        FreeSession(found->second);
        m_sessions.erase(found);
    } else if (m_sessions.size() >= kMaxSessions) {
        const auto oldest = std::min_element(m_sessions.begin(), m_sessions.end(), [this](const auto& a, const auto& b) {
            return m_pApi->SSL_SESSION_get_time(a.second) < m_pApi->SSL_SESSION_get_time(b.second);
        });
        FreeSession(oldest->second);
        m_sessions.erase(oldest);
    }
    m_sessions.emplace(key, pSession);
}

ssl_session_st* CTlsContext::TakeSession(const std::string& key)
{
    const auto found = m_sessions.find(key);
    if (found == m_sessions.end())
        return nullptr;
    SSL_SESSION* pSession = found->second;
    m_sessions.erase(found);
    if (!m_pApi->SSL_SESSION_is_resumable(pSession) || IsExpired(pSession, std::time(nullptr))) {
        FreeSession(pSession);
        return nullptr;
    }
    return pSession;
}

bool CTlsContext::IsExpired(ssl_session_st* pSession, std::time_t now) const
{
    // The session's own time-out, and the lifetime the server gave its ticket (0: none).
    long nLifetime = m_pApi->SSL_SESSION_get_timeout(pSession);
    if (const unsigned long nHint = m_pApi->SSL_SESSION_get_ticket_lifetime_hint(pSession); nHint != 0)
        nLifetime = std::min(nLifetime, static_cast<long>(nHint));
    const long nAge = static_cast<long>(now) - m_pApi->SSL_SESSION_get_time(pSession);
    return nAge < 0 || nAge >= nLifetime;
}

void CTlsContext::FreeSession(ssl_session_st* pSession) const
{
    m_pApi->SSL_SESSION_free(pSession);
}
