// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>

#include "net/NetFixture.h"
#include "persistence/KnownFolders.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {
// The program as a user drives it: monitors added on the command line, then the
// headless program against a loopback server that goes away and comes back.
class EndToEndTest : public NetFixture {
protected:
    std::vector<std::string> Env() const
    {
        return {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.Path() + "/config",
                "XDG_DATA_HOME=" + m_home.Path() + "/data", "XDG_RUNTIME_DIR=" + m_home.Path() + "/run",
                "LC_ALL=C"};
    }
    int Command(std::vector<std::string> args)
    {
        args.insert(args.begin(), KESTRELON_BINARY);
        CChildProcess program(args, Env());
        const int nExit = program.Wait(10000);
        EXPECT_EQ(program.Err(), "");
        return nExit;
    }
    // The interval the command line allows is a minute at least; a test has no minute
    // to spare, so it shortens the stored interval and the polling period.
    void Hurry()
    {
        for (const std::string& e : Env())
            setenv(e.substr(0, e.find('=')).c_str(), e.substr(e.find('=') + 1).c_str(), 1);
        CRegStore root(m_home.Path() + "/config/Olvar Zavodivov/Kestrelon/registry.reg", "HKEY_CURRENT_USER");
        CAppPrefs prefs(root, m_clock);
        prefs.m_location.SetKnownFolders(CKnownFolders::FromEnvironment());
        prefs.StartUp("");
        prefs.SetDefaults();
        prefs.Load();
        for (auto& s : prefs.m_listServers)
            s->m_nFrequency = 1000;
        ASSERT_TRUE(prefs.SaveDataFile());
        prefs.WriteInt("General", "Polling Frequency", 200);
    }
    static bool Has(CChildProcess& program, const std::string& text, int nTimeoutMs)
    {
        for (int waited = 0; waited < nTimeoutMs; waited += 50) {
            program.WaitForLines(1000000, 50);
            if (program.Out().find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    CTempDir m_home;
};

TEST_F(EndToEndTest, FromAddToAlertAndRecovery)
{
    auto server = std::make_unique<CListener>();
    const std::string port = std::to_string(server->Port());
    ASSERT_EQ(Command({"add", "127.0.0.1", "--port", port, "--description", "Web"}), 0);
    ASSERT_EQ(Command({"add", "missing.test", "--port", "80", "--disabled"}), 0);
    ASSERT_EQ(Command({"connection", "permanent"}), 0);
    ASSERT_EQ(Command({"monitoring", "on"}), 0);
    Hurry();

    CChildProcess program({KESTRELON_BINARY, "--headless"}, Env());
    const std::string label = "127.0.0.1:" + port + " - Web";
    ASSERT_TRUE(Has(program, "Started monitoring...", 5000)) << program.Out();
    ASSERT_TRUE(Has(program, label + " - OK\n", 5000)) << program.Out();

    server.reset();  // the server goes away
    ASSERT_TRUE(Has(program, label + " - Failed (alert) 1/1 - Connection refused\n", 5000)) << program.Out();
    EXPECT_TRUE(Has(program, "Alert!", 1000));

    CListener back("127.0.0.1", 16, static_cast<std::uint16_t>(std::stoi(port)));  // and comes back
    ASSERT_TRUE(Has(program, label + " - OK (again)\n", 5000)) << program.Out();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 0);
    EXPECT_EQ(program.Out().find("missing.test"), std::string::npos);  // disabled: never checked
}
// Standard output going away (a pipe whose reader ended) neither kills the program nor
// stops its checks: it goes on without echoing and saves what it counted at the end.
TEST_F(EndToEndTest, HeadlessGoesOnWhenStandardOutputIsGone)
{
    CListener server;
    ASSERT_EQ(Command({"add", "127.0.0.1", "--port", std::to_string(server.Port())}), 0);
    ASSERT_EQ(Command({"monitoring", "on"}), 0);
    Hurry();

    CChildProcess program({KESTRELON_BINARY, "--headless"}, Env());
    ASSERT_TRUE(Has(program, "Started monitoring...", 5000)) << program.Out();
    program.CloseOutput();
    // Checks every second, each with a line that now has nowhere to go.
    for (int i = 0; i < 30 && program.IsRunning(); ++i)
        usleep(100000);
    ASSERT_TRUE(program.IsRunning());
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 0);

    CChildProcess list({KESTRELON_BINARY, "list"}, Env());
    ASSERT_EQ(list.Wait(10000), 0);
    // The row's Checks column: at least two checks were counted and saved.
    std::istringstream rows(list.Out());
    std::string header, row;
    std::getline(rows, header);
    std::getline(rows, row);
    std::istringstream fields(row.substr(row.find(" yes ") + 5));
    int nChecks = 0;
    fields >> nChecks;
    EXPECT_GE(nChecks, 2) << list.Out();
}

}  // namespace
