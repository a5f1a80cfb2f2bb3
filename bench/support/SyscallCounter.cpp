// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SyscallCounter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {
// Reads the tracepoint's numeric id from its "id" file, trying the tracefs mount first and then
// the one under debugfs; returns -1 when neither file yields a number.
long TracepointId(const char* pszTracepoint)
{
    for (const char* pszRoot : {"/sys/kernel/tracing/events/", "/sys/kernel/debug/tracing/events/"}) {
        std::ifstream in(std::string(pszRoot) + pszTracepoint + "/id");
        long nId = -1;
        // A missing file or text that is not a number fails the extraction, so the loop goes on to
        // the next root.
        if (in >> nId)
            return nId;
    }
    return -1;
}
}  // namespace

CSyscallCounter::CSyscallCounter(const char* pszTracepoint)
{
    const long nId = TracepointId(pszTracepoint);
    // Without an id, m_fd stays -1, so IsAvailable reports false and Start, Stop and Count do
    // nothing.
    if (nId < 0)
        return;
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof attr;
    attr.config = static_cast<std::uint64_t>(nId);
    // The counter opens disabled so nothing is counted before Start; inherit carries counting into
    // threads created later, and pid 0 with cpu -1 means this thread on any CPU.
    attr.disabled = 1;
    attr.inherit = 1;
    m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

CSyscallCounter::~CSyscallCounter()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CSyscallCounter::Start()
{
    if (m_fd < 0)
        return;
    // Resetting before enabling makes each Start count from zero.
    ioctl(m_fd, PERF_EVENT_IOC_RESET, 0);
    ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
}

void CSyscallCounter::Stop()
{
    if (m_fd >= 0)
        ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
}

std::uint64_t CSyscallCounter::Count() const
{
    std::uint64_t n = 0;
    // A failed or short read gives 0, the same as an unavailable counter.
    if (m_fd < 0 || read(m_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n))
        return 0;
    return n;
}
