// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CEventLoop;
class CFdWatch;

// One instance per user: the first start holds a lock on "<dir>/Kestrelon.lock" and
// listens on the Unix-domain socket "<dir>/Kestrelon.sock"; a later start finds the
// lock taken, hands its request ("show your window", command 26000) to the first
// instance through the socket, and ends.
class CSingleInstance {
public:
    enum class EResult { kFirst, kHandedOver, kRunningUnreachable, kError };

    explicit CSingleInstance(std::string strDir);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock, or hands nCommand to the instance that holds it.
    EResult Acquire(unsigned nCommand, int& nError);
    // Takes the lock without handing anything over; false when another process has it.
    bool TryLock(int& nError);
    // The first instance: runs onCommand on the loop for every command handed over.
    bool Listen(CEventLoop& loop, std::function<void(unsigned nCommand)> onCommand);

    // What a later start sent: a command number in decimal digits, ended by a line
    // break or the end of what came; false for anything else.
    static bool ParseCommand(std::string_view bytes, unsigned& nCommand);

    const std::string& LockPath() const { return m_strLock; }
    const std::string& SocketPath() const { return m_strSocket; }

private:
    void OnConnection();

    std::string m_strLock;
    std::string m_strSocket;
    int m_nLockFd = -1;
    int m_nListenFd = -1;
    std::unique_ptr<CFdWatch> m_pWatch;
    std::function<void(unsigned)> m_onCommand;
};
