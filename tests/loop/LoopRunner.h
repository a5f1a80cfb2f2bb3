// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <functional>
#include <memory>

class CEventLoop;
#if KESTRELON_LOOP_QT
class CQtLoopDriver;
#endif

// Runs a loop the way one of the programs does: on its own, as the headless program, or
// (built with KESTRELON_LOOP_QT) embedded in Qt's loop, as the GUI.
class CLoopRunner {
public:
    explicit CLoopRunner(CEventLoop& loop);
    ~CLoopRunner();

    // Runs until done() holds or the limit passes; returns done().
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    CEventLoop& m_loop;
#if KESTRELON_LOOP_QT
    std::unique_ptr<CQtLoopDriver> m_pDriver;
#endif
};
