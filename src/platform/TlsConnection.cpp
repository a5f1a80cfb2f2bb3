// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TlsConnection.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

#include "platform/SocketErrors.h"
#include "platform/SystemMessages.h"
#include "platform/TcpSocket.h"
#include "platform/TlsContext.h"

namespace {
// TLS reads and writes through the socket's own calls, which never raise SIGPIPE and
// report the socket codes; the connection keeps the code of the last failed call.
struct CBioTarget {
    CTcpSocket* pSocket;
    int nError;
};

int BioWrite(BIO* bio, const char* data, int nSize)
{
    auto* target = static_cast<CBioTarget*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const long n = target->pSocket->Send(data, static_cast<std::size_t>(nSize));
    if (n >= 0)
        return static_cast<int>(n);
    if (n == -WSAEWOULDBLOCK)
        BIO_set_retry_write(bio);
    else
        target->nError = static_cast<int>(-n);
    return -1;
}

int BioRead(BIO* bio, char* buffer, int nSize)
{
    auto* target = static_cast<CBioTarget*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const long n = target->pSocket->Receive(buffer, static_cast<std::size_t>(nSize));
    if (n >= 0)
        return static_cast<int>(n);
    if (n == -WSAEWOULDBLOCK)
        BIO_set_retry_read(bio);
    else
        target->nError = static_cast<int>(-n);
    return -1;
}

long BioCtrl(BIO*, int nCommand, long, void*)
{
    return nCommand == BIO_CTRL_FLUSH ? 1 : 0;
}

// A table of functions, made once and kept for the life of the program.
BIO_METHOD* SocketBioMethod()
{
    static BIO_METHOD* const pMethod = [] {
        BIO_METHOD* p = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "loop socket");
        if (p) {
            BIO_meth_set_write(p, BioWrite);
            BIO_meth_set_read(p, BioRead);
            BIO_meth_set_ctrl(p, BioCtrl);
        }
        return p;
    }();
    return pMethod;
}

std::string WithReason(int nCode, const std::string& reason)
{
    const std::string text = SystemMessageText(nCode);
    return reason.empty() ? text : text + " (" + reason + ")";
}

// The library's reason for the first error it queued.
std::string LibraryReason()
{
    const unsigned long nError = ERR_peek_error();
    const char* pszReason = nError != 0 ? ERR_reason_error_string(nError) : nullptr;
    return pszReason ? pszReason : "";
}
}  // namespace

struct CTlsConnection::CBio : CBioTarget {};

CTlsConnection::CTlsConnection(CTlsContext& context, CTcpSocket& socket)
    : m_context(context), m_socket(socket), m_pBio(std::make_unique<CBio>())
{
    m_pBio->pSocket = &socket;
    m_pBio->nError = 0;
}

CTlsConnection::~CTlsConnection()
{
    if (m_pSsl && m_bSecure && m_socket.IsOpen())
        SSL_shutdown(m_pSsl);  // says goodbye if the socket takes it at once; no waiting
    if (m_pSsl)
        SSL_free(m_pSsl);
    if (m_socket.IsOpen()) {
        m_socket.WatchWritable(nullptr);
        if (!m_bSecure)
            m_socket.WatchReadable(nullptr);
    }
}

int CTlsConnection::Handshake(const std::string& host, std::function<void(int)> onDone)
{
    SSL_CTX* pCtx = m_context.Get();
    m_pSsl = pCtx ? SSL_new(pCtx) : nullptr;
    BIO* pBio = m_pSsl ? BIO_new(SocketBioMethod()) : nullptr;
    if (!pBio) {
        m_strError = WithReason(TLS_E_FAILED, LibraryReason());
        return TLS_E_FAILED;
    }
    BIO_set_data(pBio, m_pBio.get());
    BIO_set_init(pBio, 1);
    SSL_set_bio(m_pSsl, pBio, pBio);  // the connection owns it now
    // The certificate must name the host: an address as an address, a name as a name
    // (which the server also hears, to pick its certificate).
    X509_VERIFY_PARAM* pParam = SSL_get0_param(m_pSsl);
    X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_ip_asc(pParam, host.c_str()) != 1 &&
        (SSL_set1_host(m_pSsl, host.c_str()) != 1 || SSL_set_tlsext_host_name(m_pSsl, host.c_str()) != 1)) {
        m_strError = WithReason(TLS_E_FAILED, LibraryReason());
        return TLS_E_FAILED;
    }
    SSL_set_connect_state(m_pSsl);
    BeginCall();
    const int nResult = SSL_do_handshake(m_pSsl);
    if (nResult == 1)
        WatchFor(SSL_ERROR_WANT_WRITE);  // done already: told from the loop all the same
    else if (const int nCode = Outcome(nResult, true); nCode != 0)
        return nCode;
    m_onHandshake = std::move(onDone);
    return 0;
}

void CTlsConnection::BeginCall()
{
    ERR_clear_error();
    m_pBio->nError = 0;
}

void CTlsConnection::Continue()
{
    BeginCall();
    const int nResult = SSL_do_handshake(m_pSsl);
    int nCode = 0;
    if (nResult == 1) {
        m_bSecure = true;
        m_socket.WatchReadable(nullptr);
        m_socket.WatchWritable(nullptr);
    } else if ((nCode = Outcome(nResult, true)) == 0) {
        return;  // goes on when the socket is ready
    }
    auto onDone = std::move(m_onHandshake);
    m_onHandshake = nullptr;
    onDone(nCode);  // may destroy this object
}

int CTlsConnection::Outcome(int nResult, bool bHandshake)
{
    const int nSslError = SSL_get_error(m_pSsl, nResult);
    switch (nSslError) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        if (bHandshake)
            WatchFor(nSslError);
        return 0;
    case SSL_ERROR_ZERO_RETURN:
        return WSAECONNRESET;  // closed where more was due
    case SSL_ERROR_SYSCALL:
        if (m_pBio->nError != 0)
            return m_pBio->nError;
        if (ERR_peek_error() == 0)
            return WSAECONNRESET;  // the peer went without a word
        break;
    default:
        break;
    }
    if (bHandshake) {
        const long nVerify = SSL_get_verify_result(m_pSsl);
        if (nVerify != X509_V_OK) {
            const int nCode = nVerify == X509_V_ERR_HOSTNAME_MISMATCH || nVerify == X509_V_ERR_IP_ADDRESS_MISMATCH
                                  ? TLS_E_WRONG_HOST
                                  : TLS_E_UNTRUSTED;
            m_strError = WithReason(nCode, X509_verify_cert_error_string(nVerify));
            return nCode;
        }
    }
    if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return WSAECONNRESET;
    m_strError = WithReason(TLS_E_FAILED, LibraryReason());
    return TLS_E_FAILED;
}

void CTlsConnection::WatchFor(int nSslError)
{
    auto onReady = [this] { Continue(); };
    if (nSslError == SSL_ERROR_WANT_READ) {
        m_socket.WatchWritable(nullptr);
        m_socket.WatchReadable(onReady);
    } else {
        m_socket.WatchReadable(nullptr);
        m_socket.WatchWritable(onReady);
    }
}

void CTlsConnection::WatchReadable(std::function<void()> onReadable)
{
    m_onReadable = std::move(onReadable);
    m_socket.WatchReadable(m_onReadable);
}

long CTlsConnection::Receive(char* buffer, std::size_t nSize)
{
    BeginCall();
    std::size_t nRead = 0;
    const int nResult = SSL_read_ex(m_pSsl, buffer, nSize, &nRead);
    if (nResult == 1)
        return static_cast<long>(nRead);
    const int nSslError = SSL_get_error(m_pSsl, nResult);
    if (nSslError == SSL_ERROR_ZERO_RETURN)
        return 0;
    if (nSslError == SSL_ERROR_WANT_WRITE) {
        // TLS has something to say before it can read on: read again once it could.
        m_socket.WatchWritable([this] {
            m_socket.WatchWritable(nullptr);
            if (auto onReadable = m_onReadable)
                onReadable();
        });
    }
    if (nSslError == SSL_ERROR_WANT_READ || nSslError == SSL_ERROR_WANT_WRITE)
        return -WSAEWOULDBLOCK;
    return -Outcome(nResult, false);
}

long CTlsConnection::Send(const char* data, std::size_t nSize)
{
    BeginCall();
    std::size_t nWritten = 0;
    const int nResult = SSL_write_ex(m_pSsl, data, nSize, &nWritten);
    if (nResult == 1)
        return static_cast<long>(nWritten);
    const int nSslError = SSL_get_error(m_pSsl, nResult);
    if (nSslError == SSL_ERROR_WANT_READ || nSslError == SSL_ERROR_WANT_WRITE)
        return -WSAEWOULDBLOCK;
    return -Outcome(nResult, false);
}

bool CTlsConnection::HasPending() const
{
    return m_pSsl && SSL_pending(m_pSsl) > 0;
}
