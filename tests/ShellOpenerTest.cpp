// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/EventLoop.h"
#include "platform/ShellOpener.h"
#include "support/LoopWait.h"
#include "support/TempDir.h"

namespace {
// The opener posts asynchronous results to m_loop, so tests must run the loop to receive them.
class ShellOpenerTest : public ::testing::Test {
protected:
    // A program that writes its argument count and its session id to a file.
    std::string WriteMarker(const std::string& name)
    {
        const std::string path = m_dir.Path() + "/" + name;
        // The script replaces its arguments with its argument count and field 6 of its own /proc
        // stat, which is the session id. It writes to a temporary file and renames it so the mark
        // never appears half written.
        std::ofstream(path) << "#!/bin/sh\n"
                               "set -- $# $(cut -d' ' -f6 /proc/$$/stat)\n"
                               "echo \"$*\" > \"$0.mark.tmp\" && mv \"$0.mark.tmp\" \"$0.mark\"\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    // What the marker wrote: "<arguments> <session>", empty when it never ran.
    std::string WaitForMark(const std::string& program)
    {
        const std::string mark = program + ".mark";
        struct stat st {};
        // The loop is polled up to 250 times at 20 ms each, about 5 s; an empty line means the
        // script never ran.
        for (int i = 0; i < 250 && stat(mark.c_str(), &st) != 0; ++i)
            RunLoopFor(m_loop, 20);
        std::ifstream in(mark);
        std::string line;
        std::getline(in, line);
        return line;
    }

    CTempDir m_dir;
    CEventLoop m_loop;
    CShellOpener m_opener{m_loop};
};

TEST_F(ShellOpenerTest, StartsAProgramDirectlyInASessionOfItsOwn)
{
    const std::string program = WriteMarker("marker.sh");
    ASSERT_EQ(m_opener.Open(program), 0);
    std::istringstream mark(WaitForMark(program));
    int nArguments = -1;
    pid_t nSession = 0;
    mark >> nArguments >> nSession;
    // Zero arguments and a session differing from the test's own show the program started alone,
    // in a new session.
    EXPECT_EQ(nArguments, 0);
    EXPECT_GT(nSession, 0);
    EXPECT_NE(nSession, getsid(0));
}

TEST_F(ShellOpenerTest, FindsABareProgramNameInThePath)
{
    const std::string program = WriteMarker("kestrelon-marker");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (m_dir.Path() + ":" + oldPath).c_str(), 1);
    const int nResult = m_opener.Open("kestrelon-marker");
    // PATH is restored before the assertion so a failed Open cannot leave it changed for later
    // tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(nResult, 0);
    EXPECT_FALSE(WaitForMark(program).empty());
}

TEST_F(ShellOpenerTest, FailuresGiveSystemCodes)
{
    struct {
        std::string target;
        int nExpected;
    } cases[] = {
        {m_dir.Path() + "/missing.txt", 2},
        {m_dir.Path() + "/no-such-folder/missing.txt", 3},
        {"no-such-program-of-kestrelon", 2},
        // A scheme nothing handles: the desktop has no application for it.
        {"kestrelon-test-nothing://host/path", 1155},
    };
    for (const auto& c : cases) {
        // Missing file and missing program give 2, a missing folder gives 3, and an unhandled
        // scheme gives 1155.
        EXPECT_EQ(m_opener.Open(c.target), c.nExpected) << c.target;
        // Without waiting: the same result comes later, on the loop.
        int nAsync = -1;
        m_opener.OpenAsync(c.target, [&](int nError) { nAsync = nError; });
        // OpenAsync never reports during the call itself; the same code must come later from the
        // loop within 5 s.
        EXPECT_EQ(nAsync, -1) << c.target;
        EXPECT_TRUE(RunLoopUntil(m_loop, [&] { return nAsync != -1; }, 5000)) << c.target;
        EXPECT_EQ(nAsync, c.nExpected) << c.target;
    }
}

TEST_F(ShellOpenerTest, AsynchronousOpenStartsAProgramAndIsNotToldAfterTheOpenerWent)
{
    const std::string program = WriteMarker("async.sh");
    int nResult = -1;
    m_opener.OpenAsync(program, [&](int nError) { nResult = nError; });
    EXPECT_TRUE(RunLoopUntil(m_loop, [&] { return nResult != -1; }, 5000));
    EXPECT_EQ(nResult, 0);
    EXPECT_FALSE(WaitForMark(program).empty());

    bool bCalled = false;
    {
        // This opener is destroyed before its result arrives, and the 200 ms loop run afterwards
        // shows the callback is never called.
        CShellOpener opener(m_loop);
        opener.OpenAsync("kestrelon-test-nothing://host/path", [&](int) { bCalled = true; });
    }
    RunLoopFor(m_loop, 200);
    EXPECT_FALSE(bCalled);
}

TEST(ShellResults, MapToSystemErrors)
{
    // Several shell results share one code: 0 and 8 give 14, 26 gives 32, 27 and 31 give 1155, 29
    // and 30 give 1156, and 4 gives 1. The values 33 and 42 give 0.
    const std::pair<int, int> cases[] = {
        {0, 14},   {8, 14},    {2, 2},     {3, 3},   {11, 11}, {5, 5},   {26, 32}, {32, 32}, {27, 1155},
        {31, 1155}, {28, 258}, {29, 1156}, {30, 1156}, {1, 1},  {4, 1},   {33, 0},  {42, 0},
    };
    for (const auto& [nShell, nSystem] : cases)
        EXPECT_EQ(CShellOpener::SystemErrorFromShellResult(nShell), nSystem) << nShell;
}
}  // namespace
