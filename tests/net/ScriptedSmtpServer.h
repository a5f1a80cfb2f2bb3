// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A mail server that answers each command with the reply the test set for its verb,
// on a thread of its own, one connection after the other. Verbs: EHLO HELO AUTH USER
// PASS (the two login lines) MAIL RCPT DATA END (the end of the data) RSET QUIT, and
// GREETING (the server's first words). A "|" in a reply splits it into two writes
// 100 ms apart. It keeps what it received: the command lines (without CR LF, "." for
// the end of the data) and the data.
class CScriptedSmtpServer {
public:
    explicit CScriptedSmtpServer(const char* pszAddress = "127.0.0.1", std::uint16_t nPort = 0)
    {
        m_replies = {
            {"GREETING", "220 scripted.test ready\r\n"},
            {"EHLO", "250-scripted.test\r\n250-AUTH LOGIN\r\n250 8BITMIME\r\n"},
            {"HELO", "250 scripted.test\r\n"},
            {"AUTH", "334 VXNlcm5hbWU6\r\n"},
            {"USER", "334 UGFzc3dvcmQ6\r\n"},
            {"PASS", "235 2.7.0 Authentication successful\r\n"},
            {"MAIL", "250 2.1.0 Ok\r\n"},
            {"RCPT", "250 2.1.5 Ok\r\n"},
            {"DATA", "354 End data with <CR><LF>.<CR><LF>\r\n"},
            {"END", "250 2.0.0 Queued\r\n"},
            {"RSET", "250 2.0.0 Reset\r\n"},
            {"QUIT", "221 2.0.0 Bye\r\n"},
        };
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(pszAddress);
        a.sin_port = htons(nPort);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, 8) != 0)
            std::abort();
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_nPort = ntohs(a.sin_port);
    }
    ~CScriptedSmtpServer()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_fd);
    }

    // Set the replies first, then start.
    void Start() { m_thread = std::thread([this] { Serve(); }); }

    std::uint16_t Port() const { return m_nPort; }
    std::vector<std::string> Commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    std::string Data() const
    {
        std::lock_guard lock(m_mutex);
        return m_strData;
    }

    std::map<std::string, std::string> m_replies;
    std::string m_strSilentAfter;  // a verb after which nothing more is said
    std::string m_strCloseAt;      // a verb answered by closing the connection
    std::string m_strCloseAfter;   // a verb answered, then the connection closed once the client says more
    bool m_bReset = false;         // the connection ends with a reset, not a goodbye

private:
    // Waits until fd is readable or the server stops.
    bool WaitReadable(int fd) const
    {
        pollfd p{fd, POLLIN, 0};
        while (!m_bStop) {
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // Answers verb; false when the conversation is over for the server.
    bool Answer(int fd, const std::string& verb)
    {
        if (verb == m_strCloseAt)
            return false;
        const std::string reply = m_replies[verb];
        const std::size_t bar = reply.find('|');
        if (bar == std::string::npos) {
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else {
            send(fd, reply.data(), bar, MSG_NOSIGNAL);
            usleep(100000);
            send(fd, reply.data() + bar + 1, reply.size() - bar - 1, MSG_NOSIGNAL);
        }
        if (verb == m_strSilentAfter) {
            Silence(fd);
            return false;
        }
        if (verb == m_strCloseAfter) {
            WaitReadable(fd);
            return false;
        }
        return verb != "QUIT";
    }
    // Reads and says nothing until the client goes or the server stops.
    void Silence(int fd)
    {
        while (WaitReadable(fd)) {
            char sink[512];
            if (recv(fd, sink, sizeof sink, 0) <= 0)
                break;
        }
    }
    void Serve()
    {
        while (WaitReadable(m_fd)) {
            const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                Converse(fd);
                if (m_bReset) {
                    const linger abort{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                }
                close(fd);
            }
        }
    }
    void Converse(int fd)
    {
        if (m_strSilentAfter == "GREETING") {
            Silence(fd);  // accepts, then never speaks
            return;
        }
        if (!Answer(fd, "GREETING"))
            return;
        std::string buffer;
        int nLogin = 0;  // login lines still to come
        bool bData = false;
        while (WaitReadable(fd)) {
            char chunk[4096];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (;;) {
                std::string verb;
                if (bData) {
                    const std::size_t end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos)
                        break;
                    {
                        std::lock_guard lock(m_mutex);
                        m_strData += buffer.substr(0, end + 5);
                        m_commands.push_back(".");
                    }
                    buffer.erase(0, end + 5);
                    bData = false;
                    verb = "END";
                } else {
                    const std::size_t eol = buffer.find("\r\n");
                    if (eol == std::string::npos)
                        break;
                    const std::string line = buffer.substr(0, eol);
                    buffer.erase(0, eol + 2);
                    {
                        std::lock_guard lock(m_mutex);
                        m_commands.push_back(line);
                    }
                    if (nLogin > 0) {
                        verb = nLogin-- == 2 ? "USER" : "PASS";
                    } else {
                        verb = line.substr(0, 4);
                        if (verb == "AUTH")
                            nLogin = 2;
                        bData = verb == "DATA" && m_replies[verb].rfind("354", 0) == 0;
                    }
                }
                if (!Answer(fd, verb))
                    return;
            }
        }
    }

    int m_fd = -1;
    std::uint16_t m_nPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::string m_strData;
};
