// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of 1000 due TCP monitors on loopback with the main window shown (offscreen
// platform, our loop embedded in Qt's), from the tick to the last result shown in the
// list, against the same tick headless in the same run; and the longest stall of the
// GUI thread during the ticks, seen by a 1-ms heartbeat timer.
// Usage: GuiTickBench [iterations]   (default 10). Only loopback addresses are used.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "MonitorCore.h"
#include "qt/MainWindow.h"
#include "qt/QtLoopDriver.h"
#include "qt/QtPrompts.h"

namespace {
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void ResetChecks(CCore& core)
{
    for (auto& s : core.prefs.m_listServers)
        s->m_dtLastCheck = COleDateTime();
    core.nResults = core.nFailures = 0;
}

// The tick inside Qt's loop; done when the last result has reached the window and Qt
// has handled what that posted (the list's and log's repaints).
double GuiTick(CCore& core, double& dLongestGap)
{
    ResetChecks(core);
    QEventLoop wait;
    bool bDone = false;
    QElapsedTimer heartbeat;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        dLongestGap = std::max(dLongestGap, heartbeat.nsecsElapsed() / 1e6);
        heartbeat.restart();
    });
    auto echo = core.prefs.m_eventLog.m_fnEcho;
    core.prefs.m_eventLog.m_fnEcho = [&](int nLevel, std::string_view text, const std::string& line) {
        echo(nLevel, text, line);
        if (core.nResults == kMonitors && !bDone) {
            bDone = true;
            QTimer::singleShot(0, &wait, &QEventLoop::quit);
        }
    };
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    const auto start = BenchClock::now();
    heartbeat.start();
    beat.start();
    core.loop.Post([&core] { core.frame->OnTimer(); });
    wait.exec();
    const double dMs = Ms(BenchClock::now() - start);
    beat.stop();
    core.prefs.m_eventLog.m_fnEcho = echo;
    return bDone ? dMs : -1;
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int nIterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    RaiseDescriptorLimit();
    CListeners listeners;

    CCore headless(false, listeners.nPort);
    CQtPrompts prompts;
    std::unique_ptr<CMainWindow> pWindow;
    CCore gui(false, listeners.nPort, [&](CAppPrefs& prefs) {
        pWindow = std::make_unique<CMainWindow>(prefs, prompts);
        return pWindow.get();
    });
    gui.prefs.m_bWindowVisible = 1;
    pWindow->Bind(*gui.frame);
    pWindow->ShowAtStart();
    CQtLoopDriver driver(gui.loop);
    QApplication::processEvents();

    // A cold round of each first.
    double dGap = 0;
    ResetChecks(headless);
    headless.Tick();
    listeners.Drain();
    GuiTick(gui, dGap);
    listeners.Drain();

    std::vector<double> headlessMs, headlessBusy, guiMs, gaps;
    for (int i = 0; i < nIterations; ++i) {
        ResetChecks(headless);
        const auto [dTick, dBusy, dBusyCpu] = headless.Tick();
        headlessMs.push_back(dTick);
        headlessBusy.push_back(dBusy);
        listeners.Drain();
        double dLongest = 0;
        guiMs.push_back(GuiTick(gui, dLongest));
        gaps.push_back(dLongest);
        listeners.Drain();
    }
    const double dHeadless = Median(headlessMs);
    const double dGui = Median(guiMs);
    std::printf("tick of %d TCP monitors, medians of %d: headless %.1f ms, window shown %.1f ms, ratio %.2f\n",
                kMonitors, nIterations, dHeadless, dGui, dGui / dHeadless);
    std::printf("GUI thread: longest heartbeat gap %.1f ms (median of the ticks), %.1f ms (worst tick); "
                "headless: longest busy stretch of the loop %.1f ms (median)\n",
                Median(gaps), *std::max_element(gaps.begin(), gaps.end()), Median(headlessBusy));
    pWindow->Shutdown();
    gui.frame->Destroy();
    pWindow.reset();
    return 0;
}
