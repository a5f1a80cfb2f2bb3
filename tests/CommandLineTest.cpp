// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ProgramTest.h"

namespace {
// The program's command line against a fresh user's data file.
class CommandLineTest : public ProgramTest {};

// Against an empty data file, add prints nothing. list numbers rows from 1 in the order they were
// added and shows the port, the description and whether the monitor is enabled. remove renumbers
// the rest, so the former 2 becomes 1.
TEST_F(CommandLineTest, AddListEnableRemove)
{
    EXPECT_EQ(Run({"list"}).out, "No monitors.\n");
    auto added = Run({"add", "mail.example.com", "--port", "25", "--description", "Mail", "--every", "5",
                      "--alert-after", "3"});
    ASSERT_EQ(added.nExit, 0) << added.err;
    EXPECT_EQ(added.out, "");
    // --ping takes the place of a port, and --disabled stores the monitor disabled, which list
    // shows as " no ".
    ASSERT_EQ(Run({"add", "127.0.0.1", "--ping", "--rtt-timeout", "200", "--disabled"}).nExit, 0);

    const auto list = Run({"list"});
    ASSERT_EQ(list.nExit, 0);
    // Only the header and the first two rows are read, so each line can be checked from its start
    // with rfind(..., 0).
    std::istringstream lines(list.out);
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_NE(header.find("Host"), std::string::npos);
    EXPECT_EQ(first.rfind("  1  mail.example.com", 0), 0u) << first;
    EXPECT_NE(first.find(" 25 "), std::string::npos);
    EXPECT_NE(first.find("Mail"), std::string::npos);
    EXPECT_NE(first.find(" yes "), std::string::npos);
    EXPECT_EQ(second.rfind("  2  127.0.0.1", 0), 0u) << second;
    EXPECT_NE(second.find("Ping"), std::string::npos);
    EXPECT_NE(second.find(" no "), std::string::npos);

    EXPECT_EQ(Run({"enable", "2"}).nExit, 0);
    EXPECT_NE(Run({"list"}).out.find("Ping"), std::string::npos);
    EXPECT_EQ(Run({"remove", "1"}).nExit, 0);
    const auto after = Run({"list"}).out;
    EXPECT_EQ(after.find("mail.example.com"), std::string::npos);
    EXPECT_NE(after.find("  1  127.0.0.1"), std::string::npos);
}

// Every refusal must exit with status 2 and print its message on standard error. The final list
// proves none of these commands stored anything.
TEST_F(CommandLineTest, BadInputIsRefusedWithTheSheetsMessages)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"add", "http://a", "--port", "80"}, "Invalid host. Please enter a domain name or an IP address."},
        {{"add", std::string(65, 'a'), "--port", "80"}, "Enter no more than 64 characters."},
        {{"add", "a", "--port", "70000"}, "Enter an integer between 1 and 65535."},
        {{"add", "a", "--port", "80", "--every", "0"}, "Enter an integer between 1 and 1440."},
        {{"add", "a", "--port", "80", "--alert-after", "x"}, "Enter an integer."},
        {{"add", "a", "--port", "80", "--rtt-timeout", "1001"}, "Enter an integer between 0 and 1000."},
        {{"add", "a"}, "give either --port PORT or --ping"},
        {{"add", "a", "--port", "80", "--ping"}, "give either --port PORT or --ping"},
        {{"add", "a", "--port"}, "--port needs a value"},
        {{"add", "a", "--ping", "--colour", "red"}, "unknown option '--colour'"},
        {{"remove", "1"}, "there is no monitor 1 (there are 0)"},
        {{"enable", "x"}, "there is no monitor x (there are 0)"},
        {{"monitoring", "maybe"}, "monitoring needs on or off"},
        {{"connection", "pilot"}, "Please specify a valid Internet address for the pilot server."},
        {{"connection", "carrier-pigeon"}, "connection needs permanent, dialup or pilot"},
        {{"list", "extra"}, "list takes no arguments"},
        // A host that could never be checked, or that would write a line of its own
        // into the log or set the terminal's title.
        {{"add", "", "--port", "25"}, "Invalid host. Please enter a domain name or an IP address."},
        {{"add", " ", "--ping"}, "Invalid host. Please enter a domain name or an IP address."},
        {{"add", "a.example\n2026-12-07 12:00:05: forged.example", "--port", "25"}, "Invalid host."},
        {{"add", "a.example\x1b]0;owned\x07", "--ping"}, "Invalid host."},
        {{"add", "a.example\rb", "--ping"}, "Invalid host."},
        {{"add", "a\tb", "--ping"}, "Invalid host."},
        {{"connection", "pilot", "gw\x1b[2J", "--ping"}, "Invalid host."},
        {{"add", "a", "--ping", "--x\x1b[2J"}, "unknown option '--x\\x1B[2J'"},
    };
    // The message is searched for rather than compared, so any prefix before it is allowed.
    for (const Case& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.nExit, 2) << c.args[0];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(Run({"list"}).out, "No monitors.\n");  // nothing was stored
}

// Texts from the data file stay on their row of the list, whatever they hold.
TEST_F(CommandLineTest, ListWritesControlCharactersEscaped)
{
    ASSERT_EQ(Run({"add", "a.example", "--ping", "--description", "Mail\n  2  forged.example\x1b]0;t\x07"}).nExit, 0);
    const auto list = Run({"list"});
    ASSERT_EQ(list.nExit, 0);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
    EXPECT_NE(list.out.find("Mail\\x0A  2  forged.example\\x1B]0;t\\x07"), std::string::npos) << list.out;
}

// A FIFO or a link to a device where the data file belongs: refused at once with the
// recovery question, answered Cancel without a display; nothing is touched.
TEST_F(CommandLineTest, DataFileThatIsNoRegularFileIsRefusedAtOnce)
{
    // The data file's usual place under the test home's data folder, created so a FIFO or link can
    // stand where the file belongs.
    const std::string folder = m_home.Path() + "/data/Olvar Zavodivov/Kestrelon";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Kestrelon.dat";
    // Both cases must exit with status 1, print the access-denied question answered Cancel, and
    // leave the FIFO or link in place.
    for (const bool bFifo : {true, false}) {
        std::filesystem::remove(path);
        ASSERT_EQ(bFifo ? mkfifo(path.c_str(), 0600) : symlink("/dev/zero", path.c_str()), 0);
        const auto result = Run({"list"});
        EXPECT_EQ(result.nExit, 1) << bFifo;
        EXPECT_NE(result.err.find("Access to " + path + " was denied."), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("(answered Cancel)"), std::string::npos) << result.err;
        EXPECT_TRUE(std::filesystem::is_fifo(path) || std::filesystem::is_symlink(path));
    }
}

TEST_F(CommandLineTest, MonitoringAndConnectionAreStored)
{
    ASSERT_EQ(Run({"connection", "pilot", "127.0.0.1", "--ping"}).nExit, 0);
    ASSERT_EQ(Run({"monitoring", "on"}).nExit, 0);
    // The headless instance runs with its home, config, data and runtime folders all under the
    // test home. WaitForLines gives it up to 10 seconds to print two lines.
    CChildProcess program({KESTRELON_BINARY, "--headless"},
                          {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.Path() + "/config",
                           "XDG_DATA_HOME=" + m_home.Path() + "/data", "XDG_RUNTIME_DIR=" + m_home.Path() + "/run",
                           "LC_ALL=C"});
    ASSERT_TRUE(program.WaitForLines(2, 10000));
    EXPECT_NE(program.Out().find("Started monitoring..."), std::string::npos);

    // While it runs, edits are refused.
    const auto refused = Run({"monitoring", "off"});
    EXPECT_EQ(refused.nExit, 2);
    EXPECT_NE(refused.err.find("Kestrelon is running"), std::string::npos);

    // A second start hands over and ends at once; the first keeps running.
    const auto second = Run({"--headless"});
    EXPECT_EQ(second.nExit, 0);
    EXPECT_EQ(second.out, "");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 0);
}

TEST_F(CommandLineTest, MissingOverrideFileStopsStartUpWithError2)
{
    // A /UserDataFilePath: override naming a missing file stops start-up with status 1. The
    // message carries "Error #2: " and names the option.
    const auto result = Run({"--headless", "/UserDataFilePath:" + m_home.Path() + "/none.dat"});
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.err.find("Error #2: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("/UserDataFilePath:"), std::string::npos) << result.err;
}

TEST_F(CommandLineTest, UninstallRemovesThePerUserSettings)
{
    // Adding a monitor writes the per-user settings file, and its CurrentVersion section must
    // exist before uninstalling.
    ASSERT_EQ(Run({"add", "a.test", "--port", "80"}).nExit, 0);
    const std::string registry = m_home.Path() + "/config/Olvar Zavodivov/Kestrelon/registry.reg";
    std::ifstream before(registry);
    std::stringstream text;
    text << before.rdbuf();
    ASSERT_NE(text.str().find("[HKEY_CURRENT_USER\\Software\\Olvar Zavodivov\\Kestrelon\\CurrentVersion]"),
              std::string::npos);
    // After /UNINSTALL, no line of the settings file may mention the program's name.
    EXPECT_EQ(Run({"/UNINSTALL"}).nExit, 0);
    std::ifstream after(registry);
    std::stringstream rest;
    rest << after.rdbuf();
    EXPECT_EQ(rest.str().find("Kestrelon"), std::string::npos) << rest.str();
}
TEST_F(CommandLineTest, EmailSettingsAreSetAndShown)
{
    // The password is read from standard input. The email view shows it only as "***", and the
    // default subject appears although none was given.
    const auto set = Run({"email", "set", "--server", "smtp.example.com:587", "--security", "starttls", "--from",
                          "ops@example.com", "--to", "a@example.com;b@example.com", "--auth", "on", "--user", "me",
                          "--password-stdin"},
                         "pass word\n");
    ASSERT_EQ(set.nExit, 0) << set.err;
    const std::string shown = Run({"email"}).out;
    for (const char* line : {"Server:         smtp.example.com:587\n", "Security:       STARTTLS\n",
                             "From:           ops@example.com\n", "To:             a@example.com;b@example.com\n",
                             "Subject:        Kestrelon - %h:%p - %S @ %t\n", "Authentication: on\n",
                             "User:           me\n", "Password:       ***\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
    EXPECT_EQ(shown.find("pass word"), std::string::npos);

    // Only what is given changes.
    ASSERT_EQ(Run({"email", "set", "--security", "tls", "--auth", "off"}).nExit, 0);
    const std::string changed = Run({"email"}).out;
    EXPECT_NE(changed.find("Security:       TLS\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("Authentication: off\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("Server:         smtp.example.com:587\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("Password:       ***\n"), std::string::npos) << changed;
}

// Repeated concatenates text nTimes; for nTimes of 0 or less it returns an empty string.
std::string Repeated(const std::string& text, int nTimes)
{
    std::string out;
    for (int i = 0; i < nTimes; ++i)
        out += text;
    return out;
}

// Every refusal must exit with status 2, and its message is prefixed with the command name and
// "email: ". The last line checks that even the valid server given alongside a bad value was never
// stored.
TEST_F(CommandLineTest, EmailSetRefusesWithThePagesMessages)
{
    const char* const kServerMessage =
        "Invalid host. Please enter a domain name or an IP address with an optional port number.";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {{"set", "--server", "mail.example.com:"}, "", kServerMessage},
        {{"set", "--server", "mail.example.com:25x"}, "", kServerMessage},
        {{"set", "--server", "smtp://mail.example.com"}, "", kServerMessage},
        {{"set", "--server", std::string(65, 'm')}, "", "Enter no more than 64 characters."},
        {{"set", "--from", std::string(65, 'f')}, "", "Enter no more than 64 characters."},
        {{"set", "--subject", std::string(129, 's')}, "", "Enter no more than 128 characters."},
        {{"set", "--body", std::string(256, 'b')}, "", "Enter no more than 255 characters."},
        // Stored as the page stores it, with CR LF line ends: 201 characters typed, 268 stored.
        {{"set", "--body", Repeated("bb\n", 67)}, "", "Enter no more than 255 characters."},
        {{"set", "--password-stdin"}, std::string(65, 'p') + "\n", "Enter no more than 64 characters."},
        {{"set", "--security", "ssl"}, "", "--security needs none, starttls or tls"},
        {{"set", "--auth", "yes"}, "", "--auth needs on or off"},
        {{"set", "--password", "secret"}, "", "the password is read from standard input: use --password-stdin"},
        {{"set", "--user"}, "", "--user needs a value"},
        {{"set"}, "", "email set needs at least one option"},
        {{"test", "2"}, "", "there is no monitor 2 (there are 0)"},
        {{"send"}, "", "email needs nothing, set or test"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"email"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A valid server given with the bad value shows that nothing at all is stored.
        if (c.args[0] == "set" && c.args.size() > 1)
            args.insert(args.begin() + 2, {"--server", "kept.example.com"});
        const auto result = Run(args, c.input);
        EXPECT_EQ(result.nExit, 2) << c.message;
        EXPECT_NE(result.err.find("kestrelon email: " + c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(Run({"email"}).out.find("kept.example.com"), std::string::npos);
}
}  // namespace
