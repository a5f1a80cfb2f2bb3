// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/FileOps.h"
#include "persistence/KnownFolders.h"
#include "persistence/SystemErrorException.h"
#include "persistence/VersionBackup.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "support/DataFileBuilder.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingPrompts.h"
#include "support/TempDir.h"

namespace {
// Each test gets a fresh temporary folder, registry file, manual clock and preferences object, so
// no case sees another test's files or settings.
class DataLocationTest : public ::testing::Test {
protected:
    DataLocationTest()
    {
        // Known folders are rooted in the temporary folder, so the per-user, common and documents
        // folders the tests expect all lie below m_dir and no real user folder is touched.
        m_prefs.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
        // Prompts are recorded rather than shown, so a test can check that a step asked the user
        // nothing, as the first-start test does.
        m_prefs.m_pPrompts = &m_prompts;
        // The bin folder serves as the program's folder: the expected paths put "<application>"
        // data and the fallback data file there, and the upgrade test places old data files in it.
        CreateFolders(m_dir.Path() + "/bin");
    }
    // The per-user data folder that the expected paths build on; it ends in a slash so a file name
    // can be appended directly.
    std::string DataFolder() const { return m_dir.Path() + "/data/Olvar Zavodivov/Kestrelon/"; }

    // The members are declared in the order they depend on one another: m_root is built from
    // m_dir's path and m_prefs from m_root and m_clock, so reordering them would construct one
    // from a member not yet initialised.
    CTempDir m_dir;
    CRegStore m_root{m_dir.Path() + "/registry.reg", "HKEY_CURRENT_USER"};
    CManualClock m_clock;
    CAppPrefs m_prefs{m_root, m_clock};
    CRecordingPrompts m_prompts;
};

// FindSwitch is expected to match the name without regard to case and to accept it after a slash
// even when the name leaves the slash out, but not after a dash. An unquoted value ends at the
// first blank, and a value with an unclosed quote runs to the end of the line.
TEST(DataLocationSwitchTest, FindsTheValueUpToABlankOrWithinQuotes)
{
    struct Case {
        const char* line;
        const char* name;
        bool bFound;
        const char* value;
    };
    // A switch with nothing after it, as in "/UserDataFolder:", still counts as found with an
    // empty value, while a line without the switch returns false and leaves the value empty.
    const Case cases[] = {
        {"--headless /UserDataFilePath:/a/b c", "UserDataFilePath:", true, "/a/b"},
        {"/UserDataFilePath:\"/a b/c.dat\" --verbose", "UserDataFilePath:", true, "/a b/c.dat"},
        {"/userdatafolder:/x", "/UserDataFolder:", true, "/x"},
        {"/UserDataFolder:", "UserDataFolder:", true, ""},
        {"/UserDataFolder:\"/no/closing quote", "UserDataFolder:", true, "/no/closing quote"},
        {"-UserDataFolder:/x", "UserDataFolder:", false, ""},
        {"-UserDataFolder:/x", "-UserDataFolder:", true, "/x"},
        {"--headless", "UserDataFolder:", false, ""},
    };
    for (const Case& c : cases) {
        std::string value;
        // Streaming c.line labels a failure with the command line that produced it.
        EXPECT_EQ(CDataLocation::FindSwitch(c.line, c.name, value), c.bFound) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// DocumentsFolder is driven through HOME and XDG_CONFIG_HOME, both pointed into a temporary folder
// and put back at the end so later tests see the previous environment.
TEST(KnownFoldersTest, DocumentsFolderComesFromTheUserDirsFile)
{
    CTempDir dir;
    const std::string home = dir.Path() + "/home";
    const std::string config = dir.Path() + "/config";
    CreateFolders(config);
    const char* oldHome = std::getenv("HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copies are taken because the pointers from getenv may be invalidated by the setenv calls
    // below; the pointers themselves still record whether a variable was set at all.
    const std::string savedHome = oldHome ? oldHome : "";
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    struct Case {
        const char* content;  // nullptr: no file
        std::string expected;
    };
    // A missing file, a relative path and an unclosed quote all fall back to $HOME/Documents.
    // $HOME inside a value is expanded, and an empty value is passed over for a later line with
    // the same key.
    const Case cases[] = {
        {nullptr, home + "/Documents"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers"},
        {"# comment\nXDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},  // no final line end
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n", home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/second"},
    };
    for (const Case& c : cases) {
        // Removing the file first makes each case start clean, which the no-file case depends on
        // even after earlier cases wrote one.
        std::remove((config + "/user-dirs.dirs").c_str());
        if (c.content) {
            ASSERT_EQ(ReplaceFile(config + "/user-dirs.dirs", c.content, false), 0);
        }
        EXPECT_EQ(CKnownFolders::DocumentsFolder(), c.expected) << (c.content ? c.content : "(no file)");
    }
    // A variable that was unset before the test is unset again rather than set to an empty string.
    auto restore = [](const char* name, const char* old, const std::string& saved) {
        if (old)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    };
    restore("HOME", oldHome, savedHome);
    restore("XDG_CONFIG_HOME", oldConfig, savedConfig);
}

// Each case writes both registry values, builds a fresh CDataLocation and applies the overrides
// with one command line. A missing folder must throw error 3, and a missing path or a path that is
// not a file must throw error 2, with the data naming the registry value or the switch text that
// pointed there.
TEST_F(DataLocationTest, OverridesComeFromTheRegistryOrTheSwitchesAndMustExist)
{
    const std::string home = m_dir.Path();
    CreateFolders(home + "/alt folder");
    WriteFile(home + "/alt folder/mine.dat", "x");
    const std::string key = "HKEY_CURRENT_USER\\Software\\Olvar Zavodivov\\Kestrelon\\CurrentVersion: ";
    struct Case {
        const char* name;
        std::string regFolder;
        std::string regFile;
        std::string line;
        std::string folder;  // the overrides afterwards
        std::string file;
        int nError;  // 0: none
        std::string data;
    };
    // A switch takes precedence over the registry: in "the switch replaces the registry" the
    // registry names a missing folder, yet nothing is thrown because the switch's existing folder
    // is used. In "unquoted file ends at the blank" the path is cut at "alt", which does not
    // exist, hence error 2.
    const Case cases[] = {
        {"none", "", "", "--headless", "", "", 0, ""},
        {"registry folder", home + "/alt folder", "", "", home + "/alt folder", "", 0, ""},
        {"<application> in any case is the program's folder", "<application>", "", "", home + "/bin/", "", 0, ""},
        {"the switch replaces the registry", home + "/nowhere", "", "/UserDataFolder:\"" + home + "/alt folder\"",
         home + "/alt folder", "", 0, ""},
        {"missing registry folder", home + "/nowhere", "", "", "", "", 3,
         key + "UserDataFolder = " + home + "/nowhere"},
        {"missing folder by switch", "", "", "--headless /UserDataFolder:" + home + "/none", "", "", 3,
         "/UserDataFolder:" + home + "/none"},
        {"file by switch", "", "", "/userdatafilepath:\"" + home + "/alt folder/mine.dat\"", "",
         home + "/alt folder/mine.dat", 0, ""},
        {"unquoted file ends at the blank", "", "", "/UserDataFilePath:" + home + "/alt folder/mine.dat", "", "", 2,
         "/UserDataFilePath:" + home + "/alt"},
        {"missing registry file", "", home + "/gone.dat", "", "", "", 2,
         key + "UserDataFilePath = " + home + "/gone.dat"},
        {"a folder is no file", "", home + "/alt folder", "", "", "", 2,
         key + "UserDataFilePath = " + home + "/alt folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry reg(m_root);
        // Writing both values in every case, empty ones included, keeps a value from the previous
        // case from carrying over.
        reg.WriteString("CurrentVersion", "UserDataFolder", c.regFolder);
        reg.WriteString("CurrentVersion", "UserDataFilePath", c.regFile);
        // A new location for each case, so overrides set by an earlier case do not remain in
        // m_strUserDataFolder or m_strUserDataFilePath.
        CDataLocation location;
        location.SetKnownFolders(TestFolders(home));
        try {
            // The registry values are read back rather than taken from the case, so ApplyOverrides
            // receives what the registry actually stored.
            location.ApplyOverrides({reg.KeyPath(), reg.ReadString("CurrentVersion", "UserDataFolder"),
                                     reg.ReadString("CurrentVersion", "UserDataFilePath")},
                                    c.line);
            EXPECT_EQ(c.nError, 0);
            EXPECT_EQ(location.m_strUserDataFolder, c.folder);
            EXPECT_EQ(location.m_strUserDataFilePath, c.file);
        } catch (const CSystemErrorException& e) {
            EXPECT_EQ(e.m_nError, c.nError);
            EXPECT_EQ(e.m_strData, c.data);
            // The system text is chosen by error number, path for 3 and file otherwise, which
            // covers the two error numbers the cases use.
            const std::string system = c.nError == 3 ? "The system cannot find the path specified"
                                                     : "The system cannot find the file specified";
            EXPECT_EQ(e.GetErrorMessage(), "Error #" + std::to_string(c.nError) + ": " + system + "\n\nData: " + c.data);
        }
    }
}

// The first call, with creation off, returns 3 because the per-user folder does not exist yet and
// must not be made; the second call creates it and yields the default file name inside it.
TEST_F(DataLocationTest, TheDataFileLivesInThePerUserFolderTheProgramFolderOrTheOverride)
{
    std::string path;
    EXPECT_EQ(m_prefs.m_location.GetUserDataFilePath(false, path), 3);  // nothing yet, nothing made
    EXPECT_FALSE(Exists(DataFolder()));
    ASSERT_EQ(m_prefs.m_location.GetUserDataFilePath(true, path), 0);
    EXPECT_EQ(path, DataFolder() + "Kestrelon.dat");
    std::string common;
    ASSERT_EQ(m_prefs.m_location.GetDataFolder(EDataFolder::commonAppData, true, common), 0);
    EXPECT_EQ(common, m_dir.Path() + "/common/Olvar Zavodivov/Kestrelon/");
    // Creation is off here yet 0 comes back, since the folder was made above; the name and
    // extension are joined as "Other.bak".
    ASSERT_EQ(m_prefs.m_location.GetDataFilePath(EDataFolder::userAppData, "Other", "bak", false, path), 0);
    EXPECT_EQ(path, DataFolder() + "Other.bak");

    // A folder override replaces the per-user folder, and a file override wins over both.
    m_prefs.m_location.m_strUserDataFolder = m_dir.Path() + "/portable";
    ASSERT_EQ(m_prefs.m_location.GetUserDataFilePath(false, path), 0);
    EXPECT_EQ(path, m_dir.Path() + "/portable/Kestrelon.dat");
    m_prefs.m_location.m_strUserDataFilePath = m_dir.Path() + "/x.dat";
    ASSERT_EQ(m_prefs.m_location.GetUserDataFilePath(false, path), 0);
    EXPECT_EQ(path, m_dir.Path() + "/x.dat");

    // Without a per-user folder the data lives beside the program.
    CDataLocation noUser;
    CKnownFolders folders = TestFolders(m_dir.Path());
    // Clearing the per-user folder turns m_bPerUserFolders off, and the data file falls back to
    // the program's folder, which is bin here.
    folders.m_strUserAppData.clear();
    noUser.SetKnownFolders(folders);
    EXPECT_FALSE(noUser.m_bPerUserFolders);
    ASSERT_EQ(noUser.GetUserDataFilePath(false, path), 0);
    EXPECT_EQ(path, m_dir.Path() + "/bin/Kestrelon.dat");
}

// A backup's name carries the version split into its high and low 16 bits: 0x00010033 gives
// ".1.51.bak" and 0x00020000 gives ".2.0.bak".
TEST_F(DataLocationTest, VersionBackupsReplaceTheirOwnVersionOnly)
{
    const std::string file = m_dir.Path() + "/Kestrelon.dat";
    WriteFile(file, "one");
    EXPECT_TRUE(MakeVersionBackup(file, 0x00010033, false));
    EXPECT_TRUE(MakeVersionBackup(file, 0x00020000, false));
    WriteFile(file, "two");
    // The second 1.51 backup overwrites the first with "two", while the 2.0 backup keeps "one".
    EXPECT_TRUE(MakeVersionBackup(file, 0x00010033, false));
    EXPECT_EQ(ReadFile(file + ".1.51.bak"), "two");
    EXPECT_EQ(ReadFile(file + ".2.0.bak"), "one");
    // The backup is readable and writable by its owner only.
    EXPECT_EQ(Mode(file + ".1.51.bak"), 0600u);
    // Versions 0 and 0xFFFFFFFF and a missing source are refused with false, and the check below
    // confirms that version 0 wrote no file.
    EXPECT_FALSE(MakeVersionBackup(file, 0, false));
    EXPECT_FALSE(MakeVersionBackup(file, 0xFFFFFFFF, false));
    EXPECT_FALSE(MakeVersionBackup(file + ".missing", 0x00010033, false));
    EXPECT_FALSE(Exists(file + ".0.0.bak"));
    // With the last argument true, the file is moved to its backup name rather than copied, so the
    // original is gone.
    EXPECT_TRUE(MakeVersionBackup(file, 0x00030007, true));
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(ReadFile(file + ".3.7.bak"), "two");
}

// For each length n, a path of exactly n characters is built under folders of at most 50 'd's
// each, then saved, checked, loaded and deleted, so lengths around 260 need no special handling.
TEST_F(DataLocationTest, PathsOf260CharactersAndMoreWorkAsTheyAre)
{
    for (std::size_t n : {259u, 260u, 400u}) {
        std::string folder = m_dir.Path() + "/";
        // Each pass adds min(50, n - size - 20) 'd's and a slash. Once that remainder is 50 or
        // less, the folder ends at n - 19 characters, which leaves 19 'f's for the file name (20
        // if a pass ends exactly at n - 20).
        while (folder.size() + 20 < n)
            folder += std::string(std::min<std::size_t>(50, n - folder.size() - 20), 'd') + "/";
        const std::string path = folder + std::string(n - folder.size(), 'f');
        ASSERT_EQ(path.size(), n);
        m_prefs.m_location.m_strUserDataFilePath = path;
        // The folders are created here, before the save.
        ASSERT_EQ(CreateFolders(folder), 0);
        ASSERT_TRUE(m_prefs.SaveDataFile()) << n;
        std::uint64_t nSize = 0;
        EXPECT_TRUE(FileExists(path));
        EXPECT_TRUE(FileSize(path, nSize) && nSize > 0);
        EXPECT_TRUE(m_prefs.LoadDataFile());
        // Deleting the file leaves nothing behind for the next length's save.
        EXPECT_EQ(DeleteFile(path), 0);
    }
}

// With no version in the registry, StartUp reports a last-run version of 0 and stores the current
// one. Load then treats this as the first start: it creates the data folder and moves the default
// log path from the documents folder into it.
TEST_F(DataLocationTest, FirstStartCreatesTheDataFolderAndMovesTheLogPathThere)
{
    m_prefs.StartUp("");
    EXPECT_EQ(m_prefs.m_dwLastRunVersion, 0u);
    CRegistry reg(m_root);
    EXPECT_EQ(reg.ReadInt("CurrentVersion", "Version", 0), m_prefs.m_dwAppVersion);
    m_prefs.SetDefaults();
    EXPECT_EQ(m_prefs.m_log.m_strPath, m_dir.Path() + "/docs/Olvar Zavodivov/Kestrelon/Kestrelon.log");
    m_prefs.Load();
    EXPECT_TRUE(FolderExists(DataFolder()));
    EXPECT_EQ(m_prefs.m_log.m_strPath, DataFolder() + "Kestrelon.log");
    EXPECT_TRUE(m_prompts.m_messages.empty());

    // The next start knows the version and moves nothing.
    CAppPrefs next(m_root, m_clock);
    // A second preferences object over the same registry file reads the stored version, so the
    // same Load leaves the log path in the documents folder.
    next.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
    next.StartUp("");
    EXPECT_EQ(next.m_dwLastRunVersion, next.m_dwAppVersion);
    next.SetDefaults();
    next.Load();
    EXPECT_EQ(next.m_log.m_strPath, m_dir.Path() + "/docs/Olvar Zavodivov/Kestrelon/Kestrelon.log");
}

// On upgrade, data an older version left in the program's folder moves into the per-user data
// folder. The data file and its version backup move, an unrelated file stays, and the log file
// named in the data moves too and keeps its name.
TEST_F(DataLocationTest, UpgradeMovesOldDataFilesAndAnExistingLogFile)
{
    CDataFileBuilder builder;
    CPrefsSpec spec;
    spec.servers.resize(1);
    spec.servers[0].host = u"127.0.0.3";
    // The log path stored in the data file points to an existing file outside the data folder.
    spec.log.path = u"" + std::u16string(m_dir.Path().begin(), m_dir.Path().end()) + u"/old logs/My.log";
    const std::string bytes = builder.File(spec).Get();
    WriteFile(m_dir.Path() + "/bin/Kestrelon.dat", bytes);
    WriteFile(m_dir.Path() + "/bin/Kestrelon.dat.1.40.bak", "older");
    WriteFile(m_dir.Path() + "/bin/Other.dat", "not ours");
    CreateFolders(m_dir.Path() + "/old logs");
    WriteFile(m_dir.Path() + "/old logs/My.log", "Kestrelon log\r\n");

    // A last-run version older than the program's version makes this Load an upgrade.
    m_prefs.m_dwLastRunVersion = 0x00010033;
    m_prefs.SetDefaults();
    m_prefs.Load();
    ASSERT_EQ(m_prefs.m_listServers.GetCount(), 1u);
    EXPECT_EQ(m_prefs.m_listServers.GetHead()->m_strHost, "127.0.0.3");
    EXPECT_EQ(ReadFile(DataFolder() + "Kestrelon.dat.1.40.bak"), "older");
    EXPECT_FALSE(Exists(m_dir.Path() + "/bin/Kestrelon.dat"));
    EXPECT_TRUE(Exists(m_dir.Path() + "/bin/Other.dat"));
    EXPECT_EQ(m_prefs.m_log.m_strPath, DataFolder() + "My.log");
    EXPECT_EQ(ReadFile(DataFolder() + "My.log"), "Kestrelon log\r\n");
    EXPECT_FALSE(Exists(m_dir.Path() + "/old logs/My.log"));
}

// BackUpDataFile overwrites an existing target with a copy of the data file. RestoreDataFile
// copies a backup over the data file, returns 2 for a missing source, and sets m_bNoSave only on
// success.
TEST_F(DataLocationTest, BackUpAndRestoreCopyTheDataFile)
{
    m_prefs.SetDefaults();
    m_prefs.m_listServers.AddTail(std::make_unique<CServer>())->m_strHost = "127.0.0.4";
    ASSERT_TRUE(m_prefs.SaveDataFile());
    std::string path;
    ASSERT_EQ(m_prefs.m_location.GetUserDataFilePath(false, path), 0);
    const std::string backup = m_dir.Path() + "/Documents backup.dat";
    WriteFile(backup, "replaced");
    ASSERT_EQ(m_prefs.BackUpDataFile(backup), 0);
    EXPECT_EQ(ReadFile(backup), ReadFile(path));

    m_prefs.m_listServers.CleanUp();
    ASSERT_TRUE(m_prefs.SaveDataFile());
    // A failed restore leaves m_bNoSave at 0.
    EXPECT_EQ(m_prefs.RestoreDataFile(m_dir.Path() + "/missing.dat"), 2);
    EXPECT_EQ(m_prefs.m_bNoSave, 0);
    ASSERT_EQ(m_prefs.RestoreDataFile(backup), 0);
    EXPECT_EQ(m_prefs.m_bNoSave, 1);
    EXPECT_EQ(ReadFile(path), ReadFile(backup));

    // The next start loads the restored file unchanged.
    CAppPrefs next(m_root, m_clock);
    next.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
    // Equal versions mean Load takes no upgrade step, so it only loads the restored file with its
    // one server.
    next.m_dwLastRunVersion = next.m_dwAppVersion;
    next.SetDefaults();
    next.Load();
    ASSERT_EQ(next.m_listServers.GetCount(), 1u);
    EXPECT_EQ(next.m_listServers.GetHead()->m_strHost, "127.0.0.4");
    EXPECT_EQ(ReadFile(path), ReadFile(backup));
}
}  // namespace
