// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "Version.h"
#include "platform/FileOps.h"
#include "persistence/VersionBackup.h"
#include "platform/RegStore.h"
#include "settings/Registry.h"
#include "support/ChildProcess.h"
#include "support/DataFileBuilder.h"
#include "support/PrefsFolders.h"
#include "support/TempDir.h"

namespace {
// The program on a home of its own that already holds a data file.
class DataFileProgramTest : public ::testing::Test {
protected:
    // Runs the built program as a child process against a private home and runtime folder. It
    // checks data-file handling end to end: converting an older writer's file, the recovery
    // question for a damaged file, the --recover switch and the data-location switches. The
    // constructor creates the data folder and records this version and the binary's path in the
    // registry file, which Env then exposes through the XDG variables and HOME. RunAndStop waits
    // for the program's first output, stops it with SIGTERM and returns its exit code. Files
    // snapshots every regular file below the home with its mode, so a test can compare the state
    // before and after a run.
    DataFileProgramTest()
    {
        CreateFolders(DataFolder());
        // This version ran before, from here: nothing to migrate, nothing to record.
        CRegStore store(m_home.Path() + "/config/Olvar Zavodivov/Kestrelon/registry.reg", "HKEY_CURRENT_USER");
        CRegistry(store).WriteInt("CurrentVersion", "Version", kestrelon::version::kAppVersion);
        // The binary's path is stored after canonical() resolves it.
        CRegistry(store).WriteString("CurrentVersion", "Path", std::filesystem::canonical(KESTRELON_BINARY).string());
    }
    // LC_ALL=C fixes the locale of the program's output that the tests compare.
    std::vector<std::string> Env() const
    {
        // The instance lock lives outside the files compared.
        return {"XDG_CONFIG_HOME=" + m_home.Path() + "/config", "XDG_DATA_HOME=" + m_home.Path() + "/data",
                "XDG_RUNTIME_DIR=" + m_runtime.Path(), "HOME=" + m_home.Path(), "LC_ALL=C"};
    }
    // Keeps the trailing slash so DataPath can append the file name directly. The folder lies
    // below the XDG_DATA_HOME that Env sets.
    std::string DataFolder() const { return m_home.Path() + "/data/Olvar Zavodivov/Kestrelon/"; }
    std::string DataPath() const { return DataFolder() + "Kestrelon.dat"; }
    // Every file below the home: its bytes and mode.
    std::map<std::string, std::pair<std::string, unsigned>> Files() const
    {
        std::map<std::string, std::pair<std::string, unsigned>> files;
        // Keys are full paths, so a file that is added, removed, changed or re-moded anywhere
        // below the home makes two snapshots differ.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.Path())) {
            if (entry.is_regular_file())
                files[entry.path().string()] = {ReadFile(entry.path().string()), Mode(entry.path().string())};
        }
        return files;
    }
    // Runs until the window's first lines, then ends it as a signal does.
    int RunAndStop(const std::vector<std::string>& args, std::string* pErr = nullptr)
    {
        CChildProcess program(args, Env());
        // If the two lines never arrive, the failure shows both output streams, and the process is
        // still signalled and waited for.
        EXPECT_TRUE(program.WaitForLines(2, 10000)) << program.Out() << program.Err();
        // SIGTERM ends the program through its signal path. The tests expect that path to exit
        // with 0 after saving the data file.
        program.Signal(SIGTERM);
        const int nExit = program.Wait(10000);
        if (pErr)
            *pErr = program.Err();
        return nExit;
    }

    CTempDir m_home;
    CTempDir m_runtime;
};

TEST_F(DataFileProgramTest, AnotherWritersFileIsLoadedAndSavedBackAsVersion2WithEveryValue)
{
    CPrefsSpec spec = ExampleSpec();
    spec.format = 0x00010000;  // no e-mail record
    spec.log.path = u"/nonexistent/Kestrelon.log";
    CDataFileBuilder older;
    older.m_bOlderForms = true;
    const std::string original = older.File(spec).Get();
    WriteFile(DataPath(), original);
    // A file readable by others, so the mode check below shows that the save makes it owner-only.
    chmod(DataPath().c_str(), 0644);

    std::string err;
    // An empty error stream means the program raised no recovery question while converting the
    // file.
    EXPECT_EQ(RunAndStop({KESTRELON_BINARY, "--headless"}, &err), 0);
    EXPECT_EQ(err, "");

    // The saved file keeps every value of the spec. Only the format becomes 0x00020000, the writer
    // becomes this version and the e-mail record holds the defaults, because format 1.0 has none.
    CPrefsSpec expected = spec;
    expected.format = 0x00020000;
    expected.writer = kestrelon::version::kAppVersion;
    expected.email = CEmailSpec{};
    CDataFileBuilder current;
    const CBytes saved = current.File(expected);
    // Masks the time values at the builder's offsets, since the program writes the current time
    // when it saves.
    EXPECT_EQ(WithoutTimes(ReadFile(DataPath()), saved.TimeOffsets()), WithoutTimes(saved.Get(), saved.TimeOffsets()));
    EXPECT_EQ(Mode(DataPath()), 0600u);
    // The file as the older version left it, named after that version.
    EXPECT_EQ(ReadFile(VersionBackupPath(DataPath(), 0x00010030)), original);
}

TEST_F(DataFileProgramTest, ADamagedFileEndsInTheRecoveryMessageWithNothingChanged)
{
    // A valid file cut to its first 500 bytes starts well but ends early, so the load reports an
    // unexpected end.
    const std::string damaged = CDataFileBuilder().File(ExampleSpec()).Get().substr(0, 500);
    WriteFile(DataPath(), damaged);
    // Snapshot taken before the run, so the comparison at the end shows that no .broken file,
    // backup or new data file was written.
    const auto before = Files();

    CChildProcess program({KESTRELON_BINARY, "--headless"}, Env());
    // Waits with Wait alone, because the program exits on its own after the headless question is
    // answered Cancel and never shows its window.
    EXPECT_EQ(program.Wait(10000), 1);
    EXPECT_EQ(program.Out(), "");
    EXPECT_EQ(program.Err(), "An error occurred while reading the following configuration file:\n\n\t" + DataPath() +
                                 "\n\nError:\n\tUnexpected end of " + DataPath() +
                                 ".\n\n- Choose OK to try loading an older configuration file if available.\n"
                                 "- Choose Cancel to exit the application.\n(answered Cancel)\n");
    EXPECT_EQ(Files(), before);
}

TEST_F(DataFileProgramTest, RecoverKeepsTheDamagedFileAndStartsFromTheDefaults)
{
    // The right magic followed by bytes that cannot be read.
    WriteFile(DataPath(), "KRLN damaged");
    std::string err;
    // --recover makes the headless question answer OK, so the program keeps the damaged file and
    // starts from the defaults.
    EXPECT_EQ(RunAndStop({KESTRELON_BINARY, "--headless", "--recover"}, &err), 0);
    EXPECT_NE(err.find("(answered OK)"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(DataPath() + ".broken"), "KRLN damaged");
    // The new file starts with the magic and then 0x00020000 in little-endian order, the format
    // that DataFileTest reads at offset 4.
    EXPECT_EQ(ReadFile(DataPath()).substr(0, 8), std::string("KRLN\0\0\2\0", 8));
}

TEST_F(DataFileProgramTest, DataLocationSwitchesChooseTheFileOrStopWithTheirError)
{
    CPrefsSpec spec;
    spec.servers.resize(1);
    spec.servers[0].host = u"127.0.0.5";
    spec.writer = kestrelon::version::kAppVersion;
    const std::string bytes = CDataFileBuilder().File(spec).Get();
    CreateFolders(m_home.Path() + "/elsewhere");
    const std::string file = m_home.Path() + "/elsewhere/my data.dat";
    WriteFile(file, bytes);

    // The path contains a space, so it is passed in double quotes inside the switch.
    EXPECT_EQ(RunAndStop({KESTRELON_BINARY, "--headless", "/UserDataFilePath:\"" + file + "\""}), 0);
    // With an explicit file path, nothing is created at the default location.
    EXPECT_FALSE(Exists(DataPath()));
    // Saved back where it came from, with its monitor.
    EXPECT_NE(ReadFile(file).find(CBytes().Str(u"127.0.0.5").Get()), std::string::npos);
    EXPECT_EQ(Mode(file), 0600u);

    // The switch spelling differs in case from the other two, and it still works. The folder
    // switch combines the folder with the default file name, which is created there on save.
    EXPECT_EQ(RunAndStop({KESTRELON_BINARY, "--headless", "/USERDATAFOLDER:" + m_home.Path() + "/elsewhere"}), 0);
    EXPECT_TRUE(Exists(m_home.Path() + "/elsewhere/Kestrelon.dat"));

    // A folder that does not exist stops the program with exit code 1 and the system error text,
    // and the switch is quoted back.
    CChildProcess bad({KESTRELON_BINARY, "--headless", "/UserDataFolder:" + m_home.Path() + "/missing"}, Env());
    EXPECT_EQ(bad.Wait(10000), 1);
    EXPECT_EQ(bad.Err(), "Error #3: The system cannot find the path specified\n\nData: /UserDataFolder:" +
                             m_home.Path() + "/missing\n");
}
}  // namespace
