// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TcpSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/EventLoop.h"
#include "platform/SocketErrors.h"

CTcpSocket::CTcpSocket(CEventLoop& loop) : m_loop(loop) {}

CTcpSocket::~CTcpSocket()
{
    Close();
}

int CTcpSocket::Open()
{
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_fd < 0 ? SocketErrorFromErrno(errno) : 0;
}

int CTcpSocket::SetNoDelay()
{
    const int on = 1;
    return setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? 0 : SocketErrorFromErrno(errno);
}

int CTcpSocket::Connect(std::uint32_t nAddress, std::uint16_t nPort, std::function<void(int)> onDone)
{
    if (m_fd < 0)
        return WSAENOTSOCK;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = nAddress;
    to.sin_port = htons(nPort);
    if (connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        return SocketErrorFromErrno(errno);
    // Also when the connection was made at once: the outcome always arrives from the
    // loop, after this call has returned.
    m_onConnected = std::move(onDone);
    // The peer's end of input is watched too, so that plain writability means a clean
    // connection (see OnEvents).
    return Watch(CFdWatch::kWritable | CFdWatch::kHangUp) ? 0 : WSAENOBUFS;
}

void CTcpSocket::OnEvents(unsigned events, int status)
{
    if (m_onConnected) {
        // The loop reports a socket error condition as a failed poll; the socket itself
        // says which error it was. A socket with a pending error always polls with the
        // error condition, so writability alone (no error, no hang-up) is a connection
        // made, and most checks need no call to ask.
        int nError = 0;
        if (status < 0 || events != CFdWatch::kWritable) {
            socklen_t len = sizeof nError;
            if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &nError, &len) != 0)
                nError = errno;
            if (nError == 0 && status < 0)
                nError = -status;
        }
        auto onConnected = std::move(m_onConnected);
        m_onConnected = nullptr;
        UpdateWatch();
        onConnected(SocketErrorFromErrno(nError));  // may destroy this socket
        return;
    }
    // An error condition (a reset) comes as a failed poll with no events, and the loop
    // stops watching: the handler finds the error in its next read or write.
    if (status < 0)
        events |= CFdWatch::kReadable | CFdWatch::kWritable;
    // One handler per pass, since either may destroy this socket; what is still ready
    // is reported again in the next pass.
    if ((events & CFdWatch::kWritable) && m_onWritable) {
        auto onWritable = m_onWritable;
        onWritable();
    } else if ((events & (CFdWatch::kReadable | CFdWatch::kHangUp)) && m_onReadable) {
        auto onReadable = m_onReadable;
        onReadable();
    }
}

void CTcpSocket::UpdateWatch()
{
    if (m_fd < 0 || m_onConnected)
        return;
    const unsigned events = (m_onReadable ? unsigned{CFdWatch::kReadable} : 0u) |
                            (m_onWritable ? unsigned{CFdWatch::kWritable} : 0u);
    if (m_pWatch && m_pWatch->Fd() >= 0)
        m_pWatch->Change(events);
    else if (events != 0)
        Watch(events);
}

bool CTcpSocket::Watch(unsigned events)
{
    if (m_fd < 0)
        return false;
    if (m_pWatch)
        return m_pWatch->Move(m_fd, events);
    m_pWatch = m_loop.WatchNonBlocking(m_fd, events, [this](unsigned nEvents, int status) { OnEvents(nEvents, status); });
    return m_pWatch != nullptr;
}

void CTcpSocket::WatchReadable(std::function<void()> onReadable)
{
    m_onReadable = std::move(onReadable);
    UpdateWatch();
}

void CTcpSocket::WatchWritable(std::function<void()> onWritable)
{
    m_onWritable = std::move(onWritable);
    UpdateWatch();
}

long CTcpSocket::Receive(char* buffer, std::size_t nSize)
{
    const ssize_t n = recv(m_fd, buffer, nSize, MSG_DONTWAIT);
    return n >= 0 ? static_cast<long>(n) : -SocketErrorFromErrno(errno);
}

long CTcpSocket::Send(const char* data, std::size_t nSize)
{
    const ssize_t n = send(m_fd, data, nSize, MSG_DONTWAIT | MSG_NOSIGNAL);
    return n >= 0 ? static_cast<long>(n) : -SocketErrorFromErrno(errno);
}

void CTcpSocket::Close()
{
    // The watch stays for the next descriptor; this one leaves the set with its close.
    if (m_pWatch && m_fd >= 0) {
        m_pWatch->WillCloseFd();
        m_pWatch->Detach();
    }
    m_onConnected = nullptr;
    m_onReadable = nullptr;
    m_onWritable = nullptr;
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}
