// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {
class HeadlessProgramTest : public ::testing::TestWithParam<int> {
protected:
    std::vector<std::string> Env() const
    {
        return {"XDG_CONFIG_HOME=" + m_home.Path() + "/config", "XDG_DATA_HOME=" + m_home.Path() + "/data",
                "HOME=" + m_home.Path(), "LC_ALL=C"};
    }
    CTempDir m_home;
};

// A fresh user: the window's first two lines, then a clean end on the signal.
TEST_P(HeadlessProgramTest, FreshUserLogsOpenedAndStoppedThenEndsOnSignal)
{
    CChildProcess program({KESTRELON_BINARY, "--headless"}, Env());
    ASSERT_TRUE(program.WaitForLines(2, 10000)) << program.Out();
    // The sound, desktop-open and TLS libraries are loaded when first needed, the toolkit
    // only with the window.
    std::stringstream maps;
    maps << std::ifstream("/proc/" + std::to_string(program.Pid()) + "/maps").rdbuf();
    for (const char* pszLibrary : {"libcanberra", "libgio", "libssl", "libcrypto", "libQt6", "kestrelon-desktop"})
        EXPECT_EQ(maps.str().find(pszLibrary), std::string::npos) << pszLibrary;
    program.Signal(GetParam());
    EXPECT_EQ(program.Wait(10000), 0);
    const std::regex expected(
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: Opened Kestrelon\n"
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: Stopped monitoring...\n");
    EXPECT_TRUE(std::regex_match(program.Out(), expected)) << program.Out();
    EXPECT_EQ(program.Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessProgramTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// A final save that fails (here the data file's place is taken by a folder) is told on
// standard error and ends the program with 1, so a service manager sees it.
TEST_F(HeadlessProgramTest, FailedFinalSaveExitsWithOne)
{
    CChildProcess program({KESTRELON_BINARY, "--headless"}, Env());
    ASSERT_TRUE(program.WaitForLines(2, 10000)) << program.Out();
    const std::string path = m_home.Path() + "/data/Olvar Zavodivov/Kestrelon/Kestrelon.dat";
    std::filesystem::create_directories(path + "/in-the-way");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 1);
    EXPECT_NE(program.Err().find(path), std::string::npos) << program.Err();
    EXPECT_TRUE(std::filesystem::is_directory(path + "/in-the-way"));
}

#ifdef KESTRELON_WITH_QT
// With a display but without its window module (a copy of the program alone), the program
// says why and monitors without a window rather than not at all.
TEST_F(HeadlessProgramTest, MissingWindowModuleRunsWithoutWindow)
{
    const std::string copy = m_home.Path() + "/kestrelon";
    std::filesystem::copy_file(KESTRELON_BINARY, copy);
    auto env = Env();
    env.push_back("DISPLAY=:0");
    CChildProcess program({copy}, env);
    ASSERT_TRUE(program.WaitForLines(2, 10000)) << program.Out() << program.Err();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 0);
    EXPECT_EQ(program.Err(), "kestrelon: the window cannot be opened (kestrelon-desktop.so is neither in " +
                                 m_home.Path() + " nor in " + m_home.Path() + "/../" KESTRELON_MODULE_FOLDER
                                 "); running without it\n");
}
#endif

TEST(HeadlessProgramOptionsTest, HelpVersionAndUnknownOptions)
{
    CTempDir home;
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + home.Path()};
    CChildProcess help({KESTRELON_BINARY, "--help"}, env);
    EXPECT_EQ(help.Wait(10000), 0);
    EXPECT_NE(help.Out().find("--headless"), std::string::npos);

    CChildProcess version({KESTRELON_BINARY, "--version"}, env);
    EXPECT_EQ(version.Wait(10000), 0);
    EXPECT_EQ(version.Out().rfind("Kestrelon ", 0), 0u);

    CChildProcess bad({KESTRELON_BINARY, "--bogus"}, env);
    EXPECT_EQ(bad.Wait(10000), 2);
    EXPECT_NE(bad.Err().find("unknown option '--bogus'"), std::string::npos);
}
}  // namespace
