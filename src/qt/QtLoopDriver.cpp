// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/QtLoopDriver.h"

#include <poll.h>

#include "platform/EventLoop.h"

CQtLoopDriver::CQtLoopDriver(CEventLoop& loop, QObject* pParent)
    : QObject(pParent), m_loop(loop), m_notifier(loop.BackendFd(), QSocketNotifier::Read) {
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Pass(); });
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Pass(); });
    // A first pass as soon as Qt's loop runs picks up whatever was set up before.
    m_timer.start(0);
}

CQtLoopDriver::~CQtLoopDriver() = default;

void CQtLoopDriver::Pass() {
    if (m_bInPass) {
        // A Qt loop nested inside one of our callbacks (a modal dialog): our pass cannot
        // nest, and the level-triggered notifier would spin. Sleep until the pass ends.
        m_notifier.setEnabled(false);
        m_timer.stop();
        return;
    }
    m_bInPass = true;
    m_loop.RunNoWait();
    m_bInPass = false;
    Rearm();
}

void CQtLoopDriver::Rearm() {
    const int timeoutMs = m_loop.BackendTimeoutMs();
    pollfd backend{m_loop.BackendFd(), POLLIN, 0};
    if (timeoutMs == 0 || poll(&backend, 1, 0) > 0) {
        // Work already waiting runs from a timer of no delay, among Qt's own timers; the
        // notifier sleeps meanwhile, since Qt would serve it first.
        m_notifier.setEnabled(false);
        m_timer.start(0);
        return;
    }
    m_notifier.setEnabled(true);
    if (timeoutMs < 0)
        m_timer.stop();
    else
        m_timer.start(timeoutMs);
}
