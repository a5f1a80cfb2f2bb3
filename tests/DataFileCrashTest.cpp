// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "persistence/ExitProgram.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingPrompts.h"
#include "support/TempDir.h"

namespace {
// Checks that killing the data-file save at any moment leaves a whole file behind. Each round
// forks a child that rewrites the file in an endless loop, kills it with SIGKILL after a random
// delay, then loads the file into fresh settings. Parent and child share only the temporary
// folder. Each child starts one past the generation the previous round read back, so the
// generations found must never go down.
constexpr int kMonitors = 200;

// A process that saves the data file over and over, each time with every monitor's
// check count set to the next generation.
[[noreturn]] void SaveForever(const std::string& root, std::int32_t nGeneration)
{
    CRegStore reg(root + "/registry.reg", "HKEY_CURRENT_USER");
    CManualClock clock;
    CAppPrefs prefs(reg, clock);
    // Gives the child the same data location that the parent's load uses, so both work on one
    // file.
    prefs.m_location.SetKnownFolders(TestFolders(root));
    for (int i = 0; i < kMonitors; ++i)
        prefs.m_listServers.AddTail(std::make_unique<CServer>())->m_strHost = "host-" + std::to_string(i);
    // The loop has no exit, so the child ends only through the kill or through _exit(3).
    for (;; ++nGeneration) {
        for (auto& p : prefs.m_listServers)
            p->m_nChecks = nGeneration;
        if (!prefs.SaveDataFile())
            _exit(3);
    }
}

// Killing the writer at any moment leaves the last complete file: every monitor of
// one generation, never a mix, never a damaged file.
TEST(DataFileCrashTest, SavesKilledAtRandomMomentsAlwaysLeaveALoadableFile)
{
    CTempDir dir;
    // Seeded from random_device, so each run kills at different moments.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 40000);
    std::int32_t nLast = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            SaveForever(dir.Path(), nLast + 1);
        // The delay is 0 to 40 ms. The first round waits 100 ms more, since the count check below
        // needs at least one finished save on disk.
        usleep(static_cast<useconds_t>(delayUs(random) + (round == 0 ? 100000 : 0)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A failed save exits with code 3 instead of by a signal, and fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        CRegStore reg(dir.Path() + "/registry.reg", "HKEY_CURRENT_USER");
        CManualClock clock;
        CAppPrefs prefs(reg, clock);
        CRecordingPrompts prompts;
        prefs.m_pPrompts = &prompts;
        prefs.m_location.SetKnownFolders(TestFolders(dir.Path()));
        // The last-run version matches this version, so the load does not treat the file as
        // another version's.
        prefs.m_dwLastRunVersion = prefs.m_dwAppVersion;
        ASSERT_NO_THROW(prefs.LoadDataFile()) << "round " << round;
        ASSERT_TRUE(prompts.m_messages.empty()) << prompts.m_messages[0].text;
        ASSERT_EQ(prefs.m_listServers.GetCount(), static_cast<std::size_t>(kMonitors)) << "round " << round;
        const std::int32_t nGeneration = prefs.m_listServers.GetHead()->m_nChecks;
        for (const auto& p : prefs.m_listServers)
            ASSERT_EQ(p->m_nChecks, nGeneration) << "round " << round;
        // Example: nLast is 57 and the child starts at 58. If no save finished, the file still
        // holds 57. Otherwise it holds 58 or more.
        EXPECT_GE(nGeneration, nLast);
        nLast = nGeneration;
    }
}
}  // namespace
