// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Updater.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/LoopTimer.h"

extern char** environ;

CUpdater::CUpdater(CEventLoop& loop, std::string strProgramFolder)
    : m_loop(loop), m_strFolder(std::move(strProgramFolder)), m_pTimer(std::make_unique<CLoopTimer>(loop))
{
}

CUpdater::~CUpdater() = default;

void CUpdater::StartTimer()
{
    if (!m_pTimer->IsActive())
        m_pTimer->Start(kFirstCheckMs, [this] { OnTimer(); });
}

void CUpdater::OnTimer()
{
    m_pTimer->Start(kPeriodMs, [this] { OnTimer(); });
    Run(EKind::kPeriodic);  // a failure of the periodic check says nothing
}

int CUpdater::Run(EKind kind, unsigned long nWindow) const
{
    const std::string path = UpdaterPath();
    if (access(path.c_str(), X_OK) != 0)
        return errno;
    std::vector<std::string> args{path};
    switch (kind) {
    case EKind::kCheckNow:
        args.emplace_back("/checknow");
        break;
    case EKind::kPeriodic:
        args.emplace_back("/silent");
        break;
    case EKind::kConfigure:
        args.emplace_back("/configure");
        args.push_back(std::to_string(nWindow));
        break;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Detached: a child that starts the updater in its own session and ends at once,
    // so nothing of the updater stays tied to this process.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return rc;
    // Reaped when it ends, without waiting for it here.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 0;
}
