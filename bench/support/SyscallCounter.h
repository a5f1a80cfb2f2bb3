// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// Counts the system calls this thread (and threads it starts afterwards) enters, through
// the kernel's syscall tracepoint. Needs tracefs (at /sys/kernel/tracing) and the right to
// open tracepoint counters (root or CAP_PERFMON); without them it is unavailable.
class CSyscallCounter {
public:
    // name: a tracepoint under events/, e.g. "raw_syscalls/sys_enter" (every call) or
    // "syscalls/sys_enter_epoll_ctl".
    explicit CSyscallCounter(const char* pszTracepoint);
    ~CSyscallCounter();
    CSyscallCounter(const CSyscallCounter&) = delete;
    CSyscallCounter& operator=(const CSyscallCounter&) = delete;

    bool IsAvailable() const { return m_fd >= 0; }
    // Counts from zero until Stop; the count is read with Count.
    void Start();
    void Stop();
    std::uint64_t Count() const;

private:
    int m_fd = -1;
};
