// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FdWatchSet.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/EventLoop.h"

CFdWatchSet::CFdWatchSet(uv_loop_t* pLoop)
{
    m_epfd = epoll_create1(EPOLL_CLOEXEC);
    if (m_epfd < 0)
        throw std::system_error(errno, std::generic_category(), "epoll_create1");
    if (int err = uv_poll_init(pLoop, &m_handle, m_epfd); err != 0) {
        close(m_epfd);
        throw std::system_error(-err, std::generic_category(), "uv_poll_init");
    }
    m_handle.data = this;
    uv_poll_start(&m_handle, UV_READABLE, OnReadable);
    // The set alone does not keep the loop running; the watches in it never did either
    // beyond what the loop's own handles do.
    uv_unref(reinterpret_cast<uv_handle_t*>(&m_handle));
}

CFdWatchSet::~CFdWatchSet()
{
    if (m_epfd >= 0)
        close(m_epfd);
}

void CFdWatchSet::Close()
{
    uv_close(reinterpret_cast<uv_handle_t*>(&m_handle), nullptr);
}

int CFdWatchSet::Add(CFdWatch& watch, int fd, std::uint32_t nEpollEvents)
{
    epoll_event ev{};
    ev.events = nEpollEvents | EPOLLONESHOT;
    ev.data.ptr = &watch;
    return epoll_ctl(m_epfd, EPOLL_CTL_ADD, fd, &ev) == 0 ? 0 : -errno;
}

void CFdWatchSet::Arm(CFdWatch& watch, int fd, std::uint32_t nEpollEvents)
{
    epoll_event ev{};
    ev.events = nEpollEvents | EPOLLONESHOT;
    ev.data.ptr = &watch;
    epoll_ctl(m_epfd, EPOLL_CTL_MOD, fd, &ev);
}

void CFdWatchSet::Remove(CFdWatch& watch, int fd, bool bDelete)
{
    // Fails only when the owner closed the descriptor first, which took it out anyway.
    if (bDelete)
        epoll_ctl(m_epfd, EPOLL_CTL_DEL, fd, nullptr);
    for (int i = m_nNext; i < m_nEnd; ++i)
        if (m_batch[i].data.ptr == &watch)
            m_batch[i].data.ptr = nullptr;
}

void CFdWatchSet::OnReadable(uv_poll_t* pHandle, int /*status*/, int /*events*/)
{
    static_cast<CFdWatchSet*>(pHandle->data)->Dispatch();
}

void CFdWatchSet::Dispatch()
{
    // Passes do not nest, so neither do dispatches. What does not fit in one batch is
    // still ready on the next pass.
    const int n = epoll_wait(m_epfd, m_batch, kBatch, 0);
    m_nNext = 0;
    m_nEnd = n > 0 ? n : 0;
    while (m_nNext < m_nEnd) {
        const epoll_event& ev = m_batch[m_nNext++];
        if (ev.data.ptr != nullptr)
            static_cast<CFdWatch*>(ev.data.ptr)->OnEvents(ev.events);
    }
    m_nEnd = 0;
}
