// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

class CEventLoop;

// Opens a file, program or URL the way the desktop's "open" does: an executable
// regular file is started directly (no shell, no arguments, in a session of its own),
// anything else goes to the desktop's default handler for it. Returns once the
// program was started or the open failed; does not wait for the program.
class CShellOpener {
public:
    explicit CShellOpener(CEventLoop& loop) : m_loop(loop) {}
    // Programs still running are let go; they go on without us.
    ~CShellOpener();
    CShellOpener(const CShellOpener&) = delete;
    CShellOpener& operator=(const CShellOpener&) = delete;

    // 0, or the system error code of the failure.
    int Open(const std::string& target);
    // The same without waiting for the desktop's handler, which may take its time (a
    // handler started over the session bus): that part runs on a worker thread. done
    // gets the result later on the loop thread; not after this opener is gone.
    void OpenAsync(const std::string& target, std::function<void(int nError)> done);
    // Opens a file in the desktop's plain-text editor, the same way.
    void OpenAsTextAsync(const std::string& path, std::function<void(int nError)> done);

    // The system error code for a failed open's result (results above 32 are success
    // and give 0): out of memory, missing file or path, access, sharing, no handler,
    // time-out and handler failures; anything else is "incorrect function".
    static int SystemErrorFromShellResult(int nResult);

private:
    // What an open does with its target: start it, hand it to a handler, or fail.
    struct CPlan {
        enum class EKind { kSpawn, kLaunch, kFail } kind;
        std::string strWhat;  // the program or the URI or path
        int nResult = 0;      // the shell result of a failure
    };
    static CPlan PlanOpen(const std::string& target);
    // A shell result: above 32 on success.
    int Spawn(const std::string& path);
    // Runs launch (a shell result) on a worker, then done on the loop.
    void LaunchAsync(std::function<int()> launch, std::function<void(int nError)> done);

    CEventLoop& m_loop;
    std::unordered_set<void*> m_children;  // started programs that have not ended yet
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
