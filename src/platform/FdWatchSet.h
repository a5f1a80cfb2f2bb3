// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/epoll.h>
#include <uv.h>

#include <cstdint>

class CFdWatch;

// The loop's own epoll set of watched descriptors; libuv watches the set as a single
// descriptor, so the backend descriptor an embedding waits on stays the same. A watch
// costs one ADD and one DEL. Watches are one-shot in the kernel: a delivered event
// disarms the descriptor, so a watch paused after its event (a connect that completed)
// costs nothing more; a watch that goes on is re-armed after its callback.
class CFdWatchSet {
public:
    explicit CFdWatchSet(uv_loop_t* pLoop);
    ~CFdWatchSet();
    CFdWatchSet(const CFdWatchSet&) = delete;
    CFdWatchSet& operator=(const CFdWatchSet&) = delete;

    // Starts closing the set's handle; the set may be destroyed once the loop has run
    // the close.
    void Close();

    // 0, or a negative errno (a descriptor epoll refuses, closed, or already in the set).
    int Add(CFdWatch& watch, int fd, std::uint32_t nEpollEvents);
    void Arm(CFdWatch& watch, int fd, std::uint32_t nEpollEvents);
    // Takes the descriptor out of the set; no event of it is delivered afterwards, not
    // even one already fetched in the pass under way. Without bDelete the kernel's
    // entry is left to the descriptor's close (for a disarmed entry, which reports
    // nothing more).
    void Remove(CFdWatch& watch, int fd, bool bDelete = true);

private:
    static constexpr int kBatch = 1024;
    static void OnReadable(uv_poll_t* pHandle, int status, int events);
    void Dispatch();

    int m_epfd = -1;
    uv_poll_t m_handle;
    epoll_event m_batch[kBatch];
    int m_nNext = 0;  // the events of the batch not yet delivered: [m_nNext, m_nEnd)
    int m_nEnd = 0;
};
