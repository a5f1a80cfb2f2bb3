// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loopback targets for the benchmarks: 1000 distinct addresses 127.0.x.y with a
// listening socket on each, all on one port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int kMonitors = 1000;

inline std::string Address(int i)
{
    return "127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

inline void RaiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A listening socket on each address, all on the same port.
struct CListeners {
    std::uint16_t nPort = 0;
    std::vector<int> fds;
    CListeners()
    {
        for (int i = 0; i < kMonitors; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = inet_addr(Address(i).c_str());
            a.sin_port = htons(nPort);
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4096) != 0) {
                std::perror("listen");
                std::exit(1);
            }
            if (nPort == 0) {
                socklen_t len = sizeof a;
                getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
                nPort = ntohs(a.sin_port);
            }
            fds.push_back(fd);
        }
    }
    // Takes the connections the kernel queued, so backlogs never fill up.
    void Drain()
    {
        for (int fd : fds)
            while (true) {
                int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    break;
                close(c);
            }
    }
    ~CListeners()
    {
        for (int fd : fds)
            close(fd);
    }
};
