// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not what the program expects in the place of its own: a FIFO, a link
// to a device, a file far too large, bytes after the data. None may block the program,
// exhaust its memory or be shrunk; each is refused with a file error, and a data file
// goes through the recovery, which keeps it whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "log/AppFileLog.h"
#include "persistence/DataFileIo.h"
#include "persistence/ExitProgram.h"
#include "platform/FileOps.h"
#include "platform/MessageFormat.h"
#include "platform/RegStore.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "support/DataFileBuilder.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingPrompts.h"
#include "support/TempDir.h"

namespace {
// A read that blocks would hang the test for ever; the alarm ends it as a failure.
class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override { alarm(60); }
    void TearDown() override { alarm(0); }

    // The things that take a regular file's place.
    struct CImpostor {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    static std::vector<CImpostor> Impostors()
    {
        return {
            {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
            {"link to /dev/zero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        };
    }
    static bool IsFifo(const std::string& path)
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    CTempDir m_dir;
    CManualClock m_clock;
};

TEST_F(HostileFilesTest, SettingsLogAndCopiesRefuseWhatIsNotARegularFile)
{
    for (const CImpostor& impostor : Impostors()) {
        SCOPED_TRACE(impostor.name);
        const std::string path = m_dir.Path() + "/impostor";
        unlink(path.c_str());
        impostor.make(path);

        std::string bytes;
        EXPECT_EQ(ReadFileBytes(path, bytes, 1024), EACCES);
        // A restore or a backup from it.
        EXPECT_EQ(CopyFile(path, m_dir.Path() + "/copy", true), 5);
        EXPECT_FALSE(Exists(m_dir.Path() + "/copy"));

        // The settings file: reads fail as access denied, and nothing is written over it.
        CRegStore store(path, "HKEY_CURRENT_USER");
        CRegValue value;
        EXPECT_EQ(store.QueryValue("Software", "x", value), 5);
        EXPECT_EQ(store.SetDword("Software", "x", 1), 5);

        // The log file: logging is switched off with the reason.
        CAppFileLog log;
        log.m_strPath = path;
        log.m_dwFlags = LOG_TO_FILE;
        std::string reason;
        log.m_fnDisabled = [&](const std::string& text) { reason = text; };
        log.AppendLine("2026-12-07 12:00:05: mail.example:25 - Failed");
        EXPECT_EQ(reason, "File logging disabled: Access to " + path + " was denied.");
    }
    // A settings file far larger than any the program writes is not read.
    const std::string large = m_dir.Path() + "/large.reg";
    WriteFile(large, "REGEDIT4\n");
    ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(CRegStore::kMaxFileSize) + 1), 0);
    CRegValue value;
    EXPECT_EQ(CRegStore(large, "HKEY_CURRENT_USER").QueryValue("Software", "x", value), 13);
}

// The data file: refused with the recovery question, never read; OK keeps it whole as
// "<file>.broken" (the values read before the damage was found stay, for lack of a
// backup), Cancel touches nothing.
TEST_F(HostileFilesTest, DataFileThatCannotBeReadGoesThroughRecoveryAndIsKept)
{
    CPrefsSpec spec;
    spec.servers.resize(1);
    spec.servers[0].host = u"127.0.0.2";
    const std::string good = CDataFileBuilder().File(spec).Get();

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* error;       // %1: the path
        bool bValuesKept;        // the monitor was read before the damage was found
        std::function<bool(const std::string& broken)> kept;
    };
    std::vector<Case> cases;
    for (const CImpostor& impostor : Impostors()) {
        cases.push_back({impostor.name, impostor.make, "Access to %1 was denied.", false,
                         [&](const std::string& broken) {
                             struct stat st {};
                             return lstat(broken.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
                         }});
    }
    cases.push_back({"larger than any file the program writes",
                     [&](const std::string& path) {
                         WriteFile(path, good);
                         ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxDataFileSize) + 1), 0);
                     },
                     "%1 has an invalid format.", false,
                     [](const std::string& broken) {
                         std::uint64_t nSize = 0;
                         return FileSize(broken, nSize) && nSize == kMaxDataFileSize + 1;
                     }});
    cases.push_back({"bytes after the last record", [&](const std::string& path) { WriteFile(path, good + "junk"); },
                     "%1 has an invalid format.", true,
                     [&](const std::string& broken) { return ReadFile(broken) == good + "junk"; }});

    for (const Case& c : cases) {
        for (const bool bOk : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bOk ? ", OK" : ", Cancel"));
            CTempDir dir;
            CRegStore root(dir.Path() + "/registry.reg", "HKEY_CURRENT_USER");
            CAppPrefs prefs(root, m_clock);
            CRecordingPrompts prompts;
            prompts.m_bAnswerOk = bOk;
            prefs.m_pPrompts = &prompts;
            prefs.m_location.SetKnownFolders(TestFolders(dir.Path()));
            prefs.m_dwLastRunVersion = prefs.m_dwAppVersion;
            prefs.SetDefaults();
            std::string path;
            ASSERT_EQ(prefs.m_location.GetUserDataFilePath(true, path), 0);
            c.make(path);

            int nExit = -1;
            try {
                prefs.LoadDataFile();
            } catch (const CExitProgram& e) {
                nExit = e.m_nExitCode;
            }
            ASSERT_EQ(prompts.m_messages.size(), 1u);
            EXPECT_TRUE(prompts.m_messages[0].bQuestion);
            EXPECT_EQ(prompts.m_messages[0].text,
                      FormatInserts(LoadString(25242), {path, FormatInserts(c.error, {path})}));
            if (!bOk) {
                EXPECT_EQ(nExit, 1);
                EXPECT_FALSE(Exists(path + ".broken"));
                continue;
            }
            EXPECT_EQ(nExit, -1);
            EXPECT_TRUE(c.kept(path + ".broken"));
            EXPECT_FALSE(Exists(path));
            EXPECT_EQ(prefs.m_listServers.GetCount(), c.bValuesKept ? 1u : 0u);
            // The next save writes a sound file in its place and leaves the kept one.
            ASSERT_TRUE(prefs.SaveDataFile());
            EXPECT_TRUE(IsRegularFile(path));
            EXPECT_TRUE(c.kept(path + ".broken"));
        }
    }
}
}  // namespace
