// SPDX-License-Identifier: GPL-3.0-or-later
#include <uv.h>

#include <utility>

#include "platform/EventLoop.h"

namespace {
int ToUv(unsigned events) {
    int uvEvents = 0;
    if (events & CFdWatch::kReadable)
        uvEvents |= UV_READABLE;
    if (events & CFdWatch::kWritable)
        uvEvents |= UV_WRITABLE;
    if (events & CFdWatch::kHangUp)
        uvEvents |= UV_DISCONNECT;
    return uvEvents;
}

unsigned FromUv(int uvEvents) {
    unsigned events = 0;
    if (uvEvents & UV_READABLE)
        events |= CFdWatch::kReadable;
    if (uvEvents & UV_WRITABLE)
        events |= CFdWatch::kWritable;
    if (uvEvents & UV_DISCONNECT)
        events |= CFdWatch::kHangUp;
    return events;
}

CEventLoop& LoopOf(uv_poll_t* pHandle) { return *static_cast<CEventLoop*>(pHandle->loop->data); }
}  // namespace

CFdWatch::CFdWatch(CEventLoop& loop, int fd, Callback cb) : m_fd(fd), m_cb(std::move(cb)), m_pHandle(new uv_poll_t) {
    // uv_poll_init fails before touching the loop, so the handle can simply be freed.
    if (uv_poll_init(loop.m_pLoop, m_pHandle, fd) != 0) {
        delete m_pHandle;
        m_pHandle = nullptr;
        return;
    }
    m_pHandle->data = this;
}

CFdWatch::~CFdWatch() {
    if (m_pHandle == nullptr)
        return;
    // Closing stops polling and drops events of this pass that libuv already fetched for
    // the descriptor; data = nullptr is the guard should one slip through anyway.
    m_pHandle->data = nullptr;
    CEventLoop& loop = LoopOf(m_pHandle);
    uv_close(reinterpret_cast<uv_handle_t*>(m_pHandle),
             [](uv_handle_t* h) { delete reinterpret_cast<uv_poll_t*>(h); });
    loop.WakeIfIdle();
}

void CFdWatch::Change(unsigned events) {
    if (events == 0) {
        uv_poll_stop(m_pHandle);
        return;
    }
    uv_poll_start(m_pHandle, ToUv(events), OnPoll);
    // libuv hands the descriptor to epoll on its next poll; outside a pass nobody may poll soon.
    LoopOf(m_pHandle).WakeIfIdle();
}

void CFdWatch::OnPoll(uv_poll_s* handle, int status, int events) {
    auto* pWatch = static_cast<CFdWatch*>(handle->data);
    if (pWatch == nullptr)
        return;
    // Nothing of pWatch is touched after the call: the callback may destroy it.
    pWatch->m_cb(FromUv(events), status);
}
