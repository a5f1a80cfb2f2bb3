// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop/LoopRunner.h"

#include "platform/EventLoop.h"

#if KESTRELON_LOOP_QT
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include "qt/QtLoopDriver.h"

namespace {
// Qt wants one application object for the whole run.
class CQtEnvironment : public testing::Environment {
public:
    void SetUp() override { m_pApp = std::make_unique<QCoreApplication>(m_nArgc, m_apszArgv); }
    void TearDown() override { m_pApp.reset(); }

private:
    int m_nArgc = 1;
    char m_szName[16] = "loop_tests_qt";
    char* m_apszArgv[2] = {m_szName, nullptr};
    std::unique_ptr<QCoreApplication> m_pApp;
};
[[maybe_unused]] testing::Environment* const g_pQtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtEnvironment);
}  // namespace

CLoopRunner::CLoopRunner(CEventLoop& loop) : m_loop(loop), m_pDriver(std::make_unique<CQtLoopDriver>(loop)) {}

CLoopRunner::~CLoopRunner() = default;

bool CLoopRunner::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The heartbeat only bounds how long Qt sleeps between checks of done(); it never
    // runs our loop, so the driver alone must bring every callback.
    QTimer heartbeat;
    heartbeat.start(5);
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

#else

namespace {
// A timer id the tests do not use.
constexpr unsigned kHeartbeatId = ~0u;
}  // namespace

CLoopRunner::CLoopRunner(CEventLoop& loop) : m_loop(loop) {}

CLoopRunner::~CLoopRunner() = default;

bool CLoopRunner::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The heartbeat bounds how long one waiting pass can block between checks of done().
    m_loop.SetTimer(kHeartbeatId, 5, [] {});
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        m_loop.RunOnce(true);
    m_loop.KillTimer(kHeartbeatId);
    return done();
}

#endif
