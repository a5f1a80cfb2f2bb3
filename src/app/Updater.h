// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

class CEventLoop;
class CLoopTimer;

// The maker's updater, a separate program in the program's folder: checked for new
// versions 5 s after start-up and then every six hours. Without the updater file the
// periodic check does nothing.
class CUpdater {
public:
    static constexpr const char* kFileName = "OlvarUpdaterAI.exe";
    static constexpr unsigned kFirstCheckMs = 5000;
    static constexpr unsigned kPeriodMs = 21600000;

    enum class EKind { kCheckNow, kPeriodic, kConfigure };

    CUpdater(CEventLoop& loop, std::string strProgramFolder);
    ~CUpdater();

    void StartTimer();
    // Starts the updater detached with "/checknow", "/silent" or "/configure <window>";
    // 0 or the errno value of the failed start.
    int Run(EKind kind, unsigned long nWindow = 0) const;
    std::string UpdaterPath() const { return m_strFolder + "/" + kFileName; }

private:
    void OnTimer();

    CEventLoop& m_loop;
    std::string m_strFolder;
    std::unique_ptr<CLoopTimer> m_pTimer;
};
