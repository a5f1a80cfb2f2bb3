// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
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

    // The system error code for a failed open's result (results above 32 are success
    // and give 0): out of memory, missing file or path, access, sharing, no handler,
    // time-out and handler failures; anything else is "incorrect function".
    static int SystemErrorFromShellResult(int nResult);

private:
    // Both return a shell result: above 32 on success.
    int Spawn(const std::string& path);
    int Launch(const std::string& uri);

    CEventLoop& m_loop;
    std::unordered_set<void*> m_children;  // started programs that have not ended yet
};
