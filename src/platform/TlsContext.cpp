// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TlsContext.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/OpenSsl.h"

namespace {
// Servers a program sends mail through: a handful at most; beyond this the oldest
// session goes.
constexpr std::size_t kMaxSessions = 16;

// A certificate's name in a hashed folder: its subject's hash, a dot, a number.
bool IsHashedName(std::string_view name)
{
    return name.size() >= 10 && name.find_first_not_of("0123456789abcdef") == 8 && name[8] == '.' &&
           name.find_first_not_of("0123456789", 9) == std::string_view::npos;
}

// Whether a folder of the list (colon-separated, as the library takes it) holds
// certificates under hashed names, where the library finds the one it needs without
// reading the others.
bool HasHashedCertificates(const std::string& folders)
{
    for (std::size_t nStart = 0; nStart < folders.size();) {
        const std::size_t nEnd = std::min(folders.find(':', nStart), folders.size());
        const std::string folder = folders.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        DIR* pDir = folder.empty() ? nullptr : opendir(folder.c_str());
        if (!pDir)
            continue;
        bool bFound = false;
        for (const dirent* pEntry; !bFound && (pEntry = readdir(pDir)) != nullptr;)
            bFound = IsHashedName(pEntry->d_name);
        closedir(pDir);
        if (bFound)
            return true;
    }
    return false;
}

// The system's certificate store. Where its folder has hashed names, that folder
// alone: the library then reads the few certificates a chain needs when it needs them.
// Reading the bundle file as well would parse every authority the system trusts (150
// or so: 20 ms and more at the first mail, and the memory they take for the rest of
// the run) to find the same certificates. A file named by SSL_CERT_FILE is read as
// asked, and a system with the bundle alone gets the bundle.
bool LoadCertificateStore(const COpenSsl& ssl, SSL_CTX* pCtx)
{
    const char* pszDirs = secure_getenv(ssl.X509_get_default_cert_dir_env());
    const std::string folders = pszDirs ? pszDirs : ssl.X509_get_default_cert_dir();
    if (!secure_getenv(ssl.X509_get_default_cert_file_env()) && HasHashedCertificates(folders))
        return ssl.SSL_CTX_load_verify_dir(pCtx, folders.c_str()) == 1;
    return ssl.SSL_CTX_set_default_verify_paths(pCtx) == 1;
}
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
        !LoadCertificateStore(ssl, pCtx.get())) {
        m_strFailure = ssl.FirstErrorReason();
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
