// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fstream>
#include <sstream>

#include "app/Autostart.h"
#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "platform/EventLoop.h"
#include "platform/LoopTimer.h"
#include "support/TempDir.h"

using ::testing::ElementsAre;

namespace {
// Returns the whole file as text; a missing file gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SingleInstanceTest, SecondStartHandsOverAndTheFirstGetsTheCommand)
{
    CTempDir dir;
    CEventLoop loop;
    CSingleInstance first(dir.Path());
    int nError = 0;
    // Acquire takes the lock and reports kFirst; the command number is sent only by a later start.
    ASSERT_EQ(first.Acquire(26000, nError), CSingleInstance::EResult::kFirst);
    std::vector<unsigned> received;
    // Commands that reach the socket are collected through the loop callback.
    ASSERT_TRUE(first.Listen(loop, [&](unsigned n) { received.push_back(n); }));
    EXPECT_EQ(ReadFile(first.SocketPath()), "");  // exists
    struct stat st{};
    ASSERT_EQ(stat(first.SocketPath().c_str(), &st), 0);
    // The socket must grant no permissions to group or others.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    CSingleInstance editor(dir.Path());
    // A plain TryLock while the first instance holds the lock fails with EWOULDBLOCK.
    EXPECT_FALSE(editor.TryLock(nError));  // as the command line finds it
    EXPECT_EQ(nError, EWOULDBLOCK);
    CSingleInstance second(dir.Path());
    // A second Acquire finds the lock taken and passes its command to the first instance.
    EXPECT_EQ(second.Acquire(26000, nError), CSingleInstance::EResult::kHandedOver);

    // The loop runs until the command arrives or a 5000 ms timer expires, so a lost command fails
    // the test instead of hanging it.
    CLoopTimer deadline(loop);
    bool bExpired = false;
    deadline.Start(5000, [&] { bExpired = true; });
    while (received.empty() && !bExpired)
        loop.RunOnce(true);
    EXPECT_THAT(received, ElementsAre(26000u));
}

// What a later start sent: digits and a line break, nothing else; the C library's
// number reader would have taken a sign, blanks and numbers that wrap.
TEST(SingleInstanceTest, CommandReaderTakesOnlyADecimalNumber)
{
    // Only the full 32-bit range passes: 4294967295 is accepted and 4294967296 rejected. Empty
    // input, a lone line break, a hex prefix and any text after the line break all fail.
    const struct {
        std::string_view bytes;
        bool bOk;
        unsigned nCommand;
    } cases[] = {
        {"26000\n", true, 26000}, {"26000", true, 26000},    {"4294967295\n", true, 4294967295u},
        {"4294967296\n", false, 0}, {"-1\n", false, 0},     {" 26000\n", false, 0},
        {"+26000\n", false, 0},   {"26000 \n", false, 0},   {"26000\nmore", false, 0},
        {"", false, 0},            {"\n", false, 0},         {"0x10\n", false, 0},
    };
    for (const auto& c : cases) {
        unsigned nCommand = 0;
        // The bytes are printed with a failure, so the report names the case.
        EXPECT_EQ(CSingleInstance::ParseCommand(c.bytes, nCommand), c.bOk) << c.bytes;
        if (c.bOk) {
            EXPECT_EQ(nCommand, c.nCommand) << c.bytes;
        }
    }
}

TEST(SingleInstanceTest, LockIsFreeAgainAfterTheFirstEnds)
{
    CTempDir dir;
    int nError = 0;
    {
        CSingleInstance first(dir.Path());
        ASSERT_EQ(first.Acquire(26000, nError), CSingleInstance::EResult::kFirst);
    }
    CSingleInstance next(dir.Path());
    EXPECT_EQ(next.Acquire(26000, nError), CSingleInstance::EResult::kFirst);

    // A folder that does not exist makes Acquire fail with a non-zero error.
    CSingleInstance missing(dir.Path() + "/no/such/folder");
    EXPECT_EQ(missing.Acquire(26000, nError), CSingleInstance::EResult::kError);
    EXPECT_NE(nError, 0);
}

TEST(AutostartTest, EntryIsWrittenOnceAndRemoved)
{
    CTempDir dir;
    CAutostart autostart(dir.Path());
    EXPECT_FALSE(autostart.IsOn());
    // The program path contains a blank and must appear quoted in the Exec line.
    ASSERT_EQ(autostart.RunAtStartup(true, "/opt/my apps/kestrelon"), 0);
    EXPECT_TRUE(autostart.IsOn());
    const std::string entry = ReadFile(autostart.EntryPath());
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/kestrelon\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Comment=Olvar Zavodivov Kestrelon - Internet services monitor\n"), std::string::npos);
    // An entry that exists is left as the user has it.
    std::ofstream(autostart.EntryPath(), std::ios::app) << "X-Mine=1\n";
    ASSERT_EQ(autostart.RunAtStartup(true, "/elsewhere"), 0);
    EXPECT_NE(ReadFile(autostart.EntryPath()).find("X-Mine=1"), std::string::npos);
    // Removing twice returns 0 both times, so an entry that is already gone is no error.
    EXPECT_EQ(autostart.RunAtStartup(false, ""), 0);
    EXPECT_FALSE(autostart.IsOn());
    EXPECT_EQ(autostart.RunAtStartup(false, ""), 0);
}

TEST(AutostartTest, RemovalReachesOtherAccountsEvenWithoutAnEntryOfOurOwn)
{
    CTempDir dir;
    const std::string passwd = dir.Path() + "/passwd";
    // Only two lines name homes under the temporary folder; the expectation below shows that the
    // other lines, the malformed one included, give no config home.
    std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/bash\n"
                          << "alice:x:1001:1001::" << dir.Path() << "/alice:/bin/bash\n"
                          << "nobody:x:65534:65534::/nonexistent:/usr/sbin/nologin\n"
                          << "broken line\n"
                          << "bob:x:1002:1002::" << dir.Path() << "/bob:/bin/sh\n";
    const auto homes = CAutostart::OtherAccountConfigHomes(passwd);
    ASSERT_THAT(homes, ElementsAre(dir.Path() + "/alice/.config", dir.Path() + "/bob/.config"));
    for (const std::string& home : homes) {
        // Creates each home folder, the parent of its .config, so that the entry can be written
        // there.
        ASSERT_EQ(mkdir((home.substr(0, home.rfind('/'))).c_str(), 0700), 0);
        ASSERT_EQ(CAutostart(home).RunAtStartup(true, "/usr/bin/kestrelon"), 0);
    }
    CAutostart mine(dir.Path() + "/me");
    // Removal from an account with no entry of its own still clears the entries in the other
    // homes.
    EXPECT_EQ(mine.RemoveForAllUsers(homes), 0);
    for (const std::string& home : homes)
        EXPECT_FALSE(CAutostart(home).IsOn());
}
}  // namespace

namespace {
TEST(UpdaterTest, StartsTheUpdaterWithItsSwitchesOrReportsItMissing)
{
    CTempDir dir;
    CEventLoop loop;
    CUpdater updater(loop, dir.Path());
    // With no updater in the folder, Run reports ENOENT.
    EXPECT_EQ(updater.Run(CUpdater::EKind::kPeriodic), ENOENT);

    const std::string marks = dir.Path() + "/marks";
    // The script appends its arguments as one line to the marks file.
    std::ofstream(updater.UpdaterPath()) << "#!/bin/sh\necho \"$@\" >> '" << marks << "'\n";
    chmod(updater.UpdaterPath().c_str(), 0755);
    ASSERT_EQ(updater.Run(CUpdater::EKind::kCheckNow), 0);
    ASSERT_EQ(updater.Run(CUpdater::EKind::kConfigure, 77), 0);
    std::string text;
    // Polls up to 100 times at 20 ms intervals, about two seconds in all, until both runs have
    // written their line.
    for (int i = 0; i < 100 && std::count(text.begin(), text.end(), '\n') < 2; ++i) {
        usleep(20000);
        text = ReadFile(marks);
    }
    EXPECT_NE(text.find("/checknow\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/configure 77\n"), std::string::npos) << text;
}
}  // namespace
