// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/EventLoop.h"

namespace {
// Fills a Unix-domain address from path. The path and its terminating null must fit in sun_path,
// so a path as long as the array or longer fails instead of being cut off; the zeroed address
// leaves every byte after the null 0.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Sends one command line to the first instance; waits briefly for it to be taken.
bool HandOver(const std::string& socketPath, unsigned nCommand)
{
    sockaddr_un address;
    if (!MakeAddress(socketPath, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool bOk = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (bOk) {
        // The wire format ParseCommand reads is decimal digits and one line break, so 7 becomes
        // the two bytes "7\n". MSG_NOSIGNAL turns a peer that already went into a failed send
        // instead of a SIGPIPE, and a short send counts as failure.
        const std::string line = std::to_string(nCommand) + "\n";
        bOk = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    close(fd);
    return bOk;
}
}  // namespace

CSingleInstance::CSingleInstance(std::string strDir)
    : m_strLock(strDir + "/Kestrelon.lock"), m_strSocket(strDir + "/Kestrelon.sock")
{
}

// The watch goes first so no callback runs on a closed descriptor. The socket file is removed
// before the lock is let go: once the lock is released another start could bind a fresh socket at
// the same path, which a later unlink here would delete.
CSingleInstance::~CSingleInstance()
{
    m_pWatch.reset();
    if (m_nListenFd >= 0) {
        close(m_nListenFd);
        unlink(m_strSocket.c_str());
    }
    if (m_nLockFd >= 0)
        close(m_nLockFd);  // releases the lock
}

bool CSingleInstance::TryLock(int& nError)
{
    nError = 0;
    m_nLockFd = open(m_strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_nLockFd < 0) {
        nError = errno;
        return false;
    }
    if (flock(m_nLockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    nError = errno;
    close(m_nLockFd);
    m_nLockFd = -1;
    return false;
}

CSingleInstance::EResult CSingleInstance::Acquire(unsigned nCommand, int& nError)
{
    if (TryLock(nError))
        return EResult::kFirst;
    // Only EWOULDBLOCK means another process holds the lock; a failed open or any other flock
    // error ends in kError with nError set.
    if (nError != EWOULDBLOCK)
        return EResult::kError;
    // The first instance may still be starting up and not listen yet.
    for (int i = 0; i < 50; ++i) {
        if (HandOver(m_strSocket, nCommand))
            return EResult::kHandedOver;
        // poll with no descriptors serves as a 100 ms sleep, so 50 tries give the first instance
        // about five seconds to start listening.
        poll(nullptr, 0, 100);
    }
    return EResult::kRunningUnreachable;
}

bool CSingleInstance::Listen(CEventLoop& loop, std::function<void(unsigned)> onCommand)
{
    sockaddr_un address;
    if (m_nLockFd < 0 || !MakeAddress(m_strSocket, address))
        return false;
    // A socket file left by an instance that crashed; the lock says none runs now.
    unlink(m_strSocket.c_str());
    m_nListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_nListenFd < 0)
        return false;
    // With the umask at 0077 while bind creates the socket file, it gets no group or other
    // permissions; the old mask comes back whatever bind returned.
    const mode_t oldMask = umask(0077);
    const bool bBound = bind(m_nListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bBound || listen(m_nListenFd, 8) != 0)
        return false;
    m_onCommand = std::move(onCommand);
    m_pWatch = loop.Watch(m_nListenFd, CFdWatch::kReadable, [this](unsigned, int) { OnConnection(); });
    return m_pWatch != nullptr;
}

bool CSingleInstance::ParseCommand(std::string_view bytes, unsigned& nCommand)
{
    // Example: "26000\n" gives nEnd 5 and digits "26000", accepted; "12\nx" fails because the line
    // break is not the last byte; "" and "\n" fail as empty. Ten digits at most keep n far below
    // the uint64 limit, and values above UINT_MAX are refused after the loop.
    const std::size_t nEnd = bytes.find('\n');
    const std::string_view digits = bytes.substr(0, nEnd);
    if (digits.empty() || digits.size() > 10 || (nEnd != std::string_view::npos && nEnd + 1 != bytes.size()))
        return false;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n > UINT_MAX)
        return false;
    nCommand = static_cast<unsigned>(n);
    return true;
}

void CSingleInstance::OnConnection()
{
    for (;;) {
        const int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The sender writes its one short line before it closes; wait a moment for it.
        char buffer[32] = {};
        std::size_t nUsed = 0;
        pollfd p{fd, POLLIN, 0};
        // Reads until a line break arrives, the peer closes, 31 bytes are in, or 200 ms pass
        // without data; the last buffer byte stays 0.
        while (nUsed < sizeof buffer - 1 && poll(&p, 1, 200) > 0) {
            const ssize_t n = read(fd, buffer + nUsed, sizeof buffer - 1 - nUsed);
            if (n <= 0)
                break;
            nUsed += static_cast<std::size_t>(n);
            if (std::memchr(buffer, '\n', nUsed))
                break;
        }
        close(fd);
        unsigned nCommand = 0;
        if (ParseCommand(std::string_view(buffer, nUsed), nCommand) && m_onCommand)
            m_onCommand(nCommand);
    }
}
