// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class CEventLoop;

// Runs our event loop inside Qt's: a notifier on the loop's backend descriptor and a
// single-shot timer for its next deadline; when either fires, one non-blocking pass, then
// the timer is re-armed from the loop's new deadline.
//
// Work added from the Qt side between passes (a timer set, a descriptor watched) needs no
// hook here: the loop makes its own backend descriptor readable when that happens outside
// a pass, so the notifier fires and the re-arm after that pass picks up the new deadline.
//
// A pass that leaves work ready (a long queue of posted tasks runs in slices) is followed
// by the next one only after Qt has had a turn at its timers and posted events: Qt serves
// a ready descriptor ahead of its timers, so a notifier that stayed armed would run slice
// after slice and hold up the window's timers and painting for the whole burst.
class CQtLoopDriver : public QObject {
public:
    explicit CQtLoopDriver(CEventLoop& loop, QObject* pParent = nullptr);
    ~CQtLoopDriver() override;

private:
    void Pass();
    void Rearm();

    CEventLoop& m_loop;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    bool m_bInPass = false;
};
