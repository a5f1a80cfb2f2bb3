// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TlsConnection.h"

#include "platform/OpenSsl.h"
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

// The table the method was made with: the library stays for the life of the process.
const COpenSsl* g_pBioApi = nullptr;

CBioTarget& TargetOf(BIO* bio)
{
    // What BIO_clear_retry_flags does, before every call.
    g_pBioApi->BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    return *static_cast<CBioTarget*>(g_pBioApi->BIO_get_data(bio));
}

// What BIO_set_retry_write and BIO_set_retry_read do, or the code kept for a failure.
int Failed(CBioTarget& target, BIO* bio, long nResult, int nRetryFlag)
{
    if (nResult == -WSAEWOULDBLOCK)
        g_pBioApi->BIO_set_flags(bio, nRetryFlag | BIO_FLAGS_SHOULD_RETRY);
    else
        target.nError = static_cast<int>(-nResult);
    return -1;
}

int BioWrite(BIO* bio, const char* data, int nSize)
{
    CBioTarget& target = TargetOf(bio);
    const long n = target.pSocket->Send(data, static_cast<std::size_t>(nSize));
    return n >= 0 ? static_cast<int>(n) : Failed(target, bio, n, BIO_FLAGS_WRITE);
}

int BioRead(BIO* bio, char* buffer, int nSize)
{
    CBioTarget& target = TargetOf(bio);
    const long n = target.pSocket->Receive(buffer, static_cast<std::size_t>(nSize));
    return n >= 0 ? static_cast<int>(n) : Failed(target, bio, n, BIO_FLAGS_READ);
}

long BioCtrl(BIO*, int nCommand, long, void*)
{
    return nCommand == BIO_CTRL_FLUSH ? 1 : 0;
}

// A table of functions, made once and kept for the life of the program.
BIO_METHOD* SocketBioMethod(const COpenSsl& ssl)
{
    static BIO_METHOD* const pMethod = [&ssl] {
        g_pBioApi = &ssl;
        BIO_METHOD* p = ssl.BIO_meth_new(ssl.BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "loop socket");
        if (p) {
            ssl.BIO_meth_set_write(p, BioWrite);
            ssl.BIO_meth_set_read(p, BioRead);
            ssl.BIO_meth_set_ctrl(p, BioCtrl);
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
    if (m_pSsl) {
        const COpenSsl& ssl = Api();
        if (m_bSecure && m_socket.IsOpen()) {
            ssl.SSL_shutdown(m_pSsl);  // says goodbye if the socket takes it at once; no waiting
            // The server's latest ticket (or the session resumed) for the next connection.
            if (SSL_SESSION* pSession = !m_bFailed ? ssl.SSL_get1_session(m_pSsl) : nullptr)
                m_context.KeepSession(m_strSessionKey, pSession);
        }
        ssl.SSL_free(m_pSsl);
    }
    if (m_socket.IsOpen()) {
        m_socket.WatchWritable(nullptr);
        if (!m_bSecure)
            m_socket.WatchReadable(nullptr);
    }
}

const COpenSsl& CTlsConnection::Api() const
{
    return m_context.Api();
}

int CTlsConnection::Handshake(const std::string& host, const std::string& service, std::function<void(int)> onDone)
{
    SSL_CTX* pCtx = m_context.Get();
    if (!pCtx) {
        m_strError = WithReason(TLS_E_FAILED, m_context.FailureReason());
        return TLS_E_FAILED;
    }
    const COpenSsl& ssl = Api();
    m_pSsl = ssl.SSL_new(pCtx);
    BIO* pBio = m_pSsl ? ssl.BIO_new(SocketBioMethod(ssl)) : nullptr;
    if (!pBio)
        return Fail(TLS_E_FAILED, Api().FirstErrorReason());
    ssl.BIO_set_data(pBio, m_pBio.get());
    ssl.BIO_set_init(pBio, 1);
    ssl.SSL_set_bio(m_pSsl, pBio, pBio);  // the connection owns it now
    // The certificate must name the host: an address as an address, a name as a name
    // (which the server also hears, to pick its certificate).
    X509_VERIFY_PARAM* pParam = ssl.SSL_get0_param(m_pSsl);
    ssl.X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (ssl.X509_VERIFY_PARAM_set1_ip_asc(pParam, host.c_str()) != 1 &&
        (ssl.SSL_set1_host(m_pSsl, host.c_str()) != 1 ||
         ssl.SSL_ctrl(m_pSsl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                      const_cast<char*>(host.c_str())) != 1))
        return Fail(TLS_E_FAILED, Api().FirstErrorReason());
    // A session is kept under the host it was verified for, so it is offered to that
    // host alone (a resumed session is not verified again).
    m_strSessionKey = host;
    m_strSessionKey += '\0';
    m_strSessionKey += service;
    if (SSL_SESSION* pSession = m_context.TakeSession(m_strSessionKey)) {
        ssl.SSL_set_session(m_pSsl, pSession);  // takes a reference of its own
        ssl.SSL_SESSION_free(pSession);
    }
    ssl.SSL_set_connect_state(m_pSsl);
    BeginCall();
    const int nResult = ssl.SSL_do_handshake(m_pSsl);
    if (nResult == 1)
        WatchFor(SSL_ERROR_WANT_WRITE);  // done already: told from the loop all the same
    else if (const int nCode = Outcome(nResult, true); nCode != 0)
        return nCode;
    m_onHandshake = std::move(onDone);
    return 0;
}

void CTlsConnection::BeginCall()
{
    Api().ERR_clear_error();
    m_pBio->nError = 0;
}

void CTlsConnection::Continue()
{
    BeginCall();
    const int nResult = Api().SSL_do_handshake(m_pSsl);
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
    const COpenSsl& ssl = Api();
    const int nSslError = ssl.SSL_get_error(m_pSsl, nResult);
    if (nSslError == SSL_ERROR_WANT_READ || nSslError == SSL_ERROR_WANT_WRITE) {
        if (bHandshake)
            WatchFor(nSslError);
        return 0;
    }
    m_bFailed = true;
    switch (nSslError) {
    case SSL_ERROR_ZERO_RETURN:
        return WSAECONNRESET;  // closed where more was due
    case SSL_ERROR_SYSCALL:
        if (m_pBio->nError != 0)
            return m_pBio->nError;
        if (ssl.ERR_peek_error() == 0)
            return WSAECONNRESET;  // the peer went without a word
        break;
    default:
        break;
    }
    if (bHandshake) {
        const long nVerify = ssl.SSL_get_verify_result(m_pSsl);
        if (nVerify != X509_V_OK) {
            const int nCode = nVerify == X509_V_ERR_HOSTNAME_MISMATCH || nVerify == X509_V_ERR_IP_ADDRESS_MISMATCH
                                  ? TLS_E_WRONG_HOST
                                  : TLS_E_UNTRUSTED;
            return Fail(nCode, ssl.X509_verify_cert_error_string(nVerify));
        }
    }
    if (ERR_GET_REASON(ssl.ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return WSAECONNRESET;
    return Fail(TLS_E_FAILED, Api().FirstErrorReason());
}

int CTlsConnection::Fail(int nCode, const std::string& reason)
{
    m_bFailed = true;
    m_strError = WithReason(nCode, reason);
    return nCode;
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
    const COpenSsl& ssl = Api();
    BeginCall();
    std::size_t nRead = 0;
    const int nResult = ssl.SSL_read_ex(m_pSsl, buffer, nSize, &nRead);
    if (nResult == 1)
        return static_cast<long>(nRead);
    const int nSslError = ssl.SSL_get_error(m_pSsl, nResult);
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
    const COpenSsl& ssl = Api();
    BeginCall();
    std::size_t nWritten = 0;
    const int nResult = ssl.SSL_write_ex(m_pSsl, data, nSize, &nWritten);
    if (nResult == 1)
        return static_cast<long>(nWritten);
    const int nSslError = ssl.SSL_get_error(m_pSsl, nResult);
    if (nSslError == SSL_ERROR_WANT_READ || nSslError == SSL_ERROR_WANT_WRITE)
        return -WSAEWOULDBLOCK;
    return -Outcome(nResult, false);
}

bool CTlsConnection::HasPending() const
{
    return m_pSsl && Api().SSL_has_pending(m_pSsl) == 1;
}
