// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/QtLoopDriver.h"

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
        m_bMissed = true;
        return;
    }
    m_bInPass = true;
    m_loop.RunNoWait();
    m_bInPass = false;
    if (m_bMissed) {
        m_bMissed = false;
        m_notifier.setEnabled(true);
    }
    Rearm();
}

void CQtLoopDriver::Rearm() {
    int timeoutMs = m_loop.BackendTimeoutMs();
    if (timeoutMs < 0)
        m_timer.stop();
    else
        m_timer.start(timeoutMs);
}
