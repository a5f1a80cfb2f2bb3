// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The monitoring core as the program assembles it, with 1000 monitors on the loopback
// addresses of Loopback.h, and its tick measured on the loop alone.
#include <uv.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Loopback.h"
#include "engine/NetProbeDriver.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"
#include "platform/NameResolver.h"
#include "platform/Pinger.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "ui/MainFrame.h"
#include "ui/MainFrameHost.h"

using BenchClock = std::chrono::steady_clock;

inline double Ms(BenchClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread, in ms.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

class CQuietHost final : public CMainFrameHost {
public:
    void SetStateIcon(unsigned) override {}
    void ShowMainWindow(bool) override {}
    void AskYesNo(const std::string&, std::function<void(bool)> onAnswer) override { onAnswer(false); }
    void OpenOptions() override {}
    void EditMonitor(CServer&, std::function<void(bool)> onClosed) override { onClosed(false); }
    void Beep() override {}
};

// The monitoring core as the program assembles it, with 1000 monitors.
struct CCore {
    CEventLoop loop;
    CSystemClock clock;
    CNameResolver resolver{loop};
    CPinger pinger{loop};
    CNetProbeDriver driver{loop, resolver, pinger};
    CRegStore root{"/nonexistent/registry.reg", "HKEY_CURRENT_USER"};
    CQuietHost quiet;
    CAppPrefs prefs{root, clock};
    std::unique_ptr<CMainFrame> frame;
    int nResults = 0;
    int nFailures = 0;

    // The window's host is a quiet one unless makeHost makes another for the settings.
    CCore(bool bPing, std::uint16_t nPort, const std::function<CMainFrameHost*(CAppPrefs&)>& makeHost = {})
    {
        uv_loop_configure(loop.Native(), UV_METRICS_IDLE_TIME);
        prefs.SetDefaults();
        prefs.m_nConnectionType = CONN_PERMANENT;
        prefs.m_pProbeDriver = &driver;
        prefs.m_globalServer.m_dwFlags = 0;
        for (int i = 0; i < kMonitors; ++i) {
            CServer* s = prefs.m_listServers.AddTail(std::make_unique<CServer>());
            s->m_strHost = Address(i);
            s->m_strPort = std::to_string(nPort);
            s->m_dwFlags = SRV_ENABLED | (bPing ? SRV_PING : 0u);
        }
        prefs.m_eventLog.m_fnEcho = [this](int nLevel, std::string_view text, const std::string&) {
            if (nLevel == -1)
                return;
            // A success ends its line; the benchmark's own counting stays cheap.
            if (text.ends_with(" - OK"))
                ++nResults;
            else if (text.find(" - Failed") != std::string::npos)
                ++nResults, ++nFailures;
        };
        frame = std::make_unique<CMainFrame>(prefs, loop, makeHost ? *makeHost(prefs) : quiet);
        frame->Create();
    }
    ~CCore() { frame->Destroy(); }

    struct CTimes {
        double nMs;         // to the last result
        double nBusyMs;     // the longest busy stretch of the loop thread, on the wall clock
        double nBusyCpuMs;  // the same in the thread's CPU time, which a busy machine does not stretch
    };

    // One tick over never-checked monitors.
    CTimes Tick()
    {
        for (auto& s : prefs.m_listServers)
            s->m_dtLastCheck = COleDateTime();
        nResults = nFailures = 0;
        // The tick runs inside a pass of the loop, as the timer runs it.
        double nLongest = 0, nLongestCpu = 0;
        const auto start = BenchClock::now();
        loop.Post([this, &nLongest, &nLongestCpu] {
            const auto tickStart = BenchClock::now();
            const double nCpuStart = ThreadCpuMs();
            frame->OnTimer();
            nLongest = Ms(BenchClock::now() - tickStart);
            nLongestCpu = ThreadCpuMs() - nCpuStart;
        });
        // A pass whose work all came from a timer would otherwise go on to wait for I/O
        // that never comes.
        CLoopTimer wake(loop);
        while (nResults < kMonitors) {
            wake.Start(50, [] {});
            const std::uint64_t idleBefore = uv_metrics_idle_time(loop.Native());
            const auto passStart = BenchClock::now();
            const double nCpuStart = ThreadCpuMs();
            loop.RunOnce(true);
            const double nIdle = static_cast<double>(uv_metrics_idle_time(loop.Native()) - idleBefore) / 1e6;
            const double nBusy = Ms(BenchClock::now() - passStart) - nIdle;
            nLongest = std::max(nLongest, nBusy);
            nLongestCpu = std::max(nLongestCpu, ThreadCpuMs() - nCpuStart);
        }
        return {Ms(BenchClock::now() - start), nLongest, nLongestCpu};
    }
};

