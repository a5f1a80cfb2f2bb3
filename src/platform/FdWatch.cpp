// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/epoll.h>

#include <cerrno>
#include <utility>

#include "platform/EventLoop.h"
#include "platform/FdWatchSet.h"

namespace {
std::uint32_t ToEpoll(unsigned events)
{
    std::uint32_t nEpoll = 0;
    if (events & CFdWatch::kReadable)
        nEpoll |= EPOLLIN;
    if (events & CFdWatch::kWritable)
        nEpoll |= EPOLLOUT;
    if (events & CFdWatch::kHangUp)
        nEpoll |= EPOLLRDHUP;
    return nEpoll;
}

unsigned FromEpoll(std::uint32_t nEpoll)
{
    unsigned events = 0;
    if (nEpoll & EPOLLIN)
        events |= CFdWatch::kReadable;
    if (nEpoll & EPOLLOUT)
        events |= CFdWatch::kWritable;
    if (nEpoll & EPOLLRDHUP)
        events |= CFdWatch::kHangUp;
    return events;
}
}  // namespace

CFdWatch::CFdWatch(CFdWatchSet& set, int fd, Callback cb) : m_set(set), m_fd(fd), m_cb(std::move(cb)) {}

CFdWatch::~CFdWatch()
{
    Detach();
    if (m_pbDestroyed)
        *m_pbDestroyed = true;
}

void CFdWatch::Detach()
{
    if (m_fd >= 0)
        m_set.Remove(*this, m_fd, !(m_bFdClosing && m_nArmed == 0));
    m_fd = -1;
    m_nWanted = m_nArmed = 0;
    m_bFdClosing = false;
}

bool CFdWatch::Move(int fd, unsigned events)
{
    Detach();
    m_fd = fd;
    return fd >= 0 && Register(events);
}

bool CFdWatch::Register(unsigned events)
{
    if (m_set.Add(*this, m_fd, ToEpoll(events)) != 0) {
        m_fd = -1;  // never in the set
        return false;
    }
    m_nWanted = m_nArmed = events;
    return true;
}

void CFdWatch::Change(unsigned events)
{
    if (m_fd < 0)
        return;  // on no descriptor: nothing to report
    m_nWanted = events;
    // Pausing costs nothing: an event that comes meanwhile is dropped (and disarms the
    // descriptor). The kernel sees a change only when it would report the wrong kinds.
    if (events != 0 && events != m_nArmed)
        Arm();
}

void CFdWatch::Arm()
{
    m_set.Arm(*this, m_fd, ToEpoll(m_nWanted));
    m_nArmed = m_nWanted;
}

void CFdWatch::OnEvents(std::uint32_t nEpollEvents)
{
    m_nArmed = 0;
    if (m_nWanted == 0)
        return;
    // As libuv reports them: a bare error or hang-up condition reports every kind watched
    // for (a reader then sees the end or the error); an error fails the poll.
    const std::uint32_t nWatched = ToEpoll(m_nWanted);
    std::uint32_t nEvents = nEpollEvents & (nWatched | EPOLLERR | EPOLLHUP);
    if (nEvents == EPOLLERR || nEvents == EPOLLHUP)
        nEvents |= nWatched;
    if (nEvents != 0) {
        bool bDestroyed = false;
        m_pbDestroyed = &bDestroyed;
        if (nEvents & EPOLLERR) {
            m_nWanted = 0;
            m_cb(0, -EBADF);
        } else {
            m_cb(FromEpoll(nEvents), 0);
        }
        // Nothing of this watch is touched once its callback destroyed it.
        if (bDestroyed)
            return;
        m_pbDestroyed = nullptr;
    }
    if (m_nWanted != 0 && m_nArmed == 0)
        Arm();
}
