// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "persistence/Archive.h"
#include "persistence/ExitProgram.h"
#include "platform/FileOps.h"
#include "persistence/VersionBackup.h"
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
// Unit-tests the settings' data-file format and the load and save logic around it, in process.
// CDataFileBuilder turns a CPrefsSpec into the expected bytes, so loads are checked against spec
// values and stores against builder output byte for byte. U32At and Count inspect raw bytes. The
// fixture wires a temporary folder, a registry file, a manual clock and recording prompts into one
// CAppPrefs. Load and Store run Serialize through an in-memory CArchive. The LoadDataFile and
// SaveDataFile tests use real files to cover recovery, version backups, file modes and save
// errors.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t n = 0;
    // Reads from the highest byte down so the byte at `at` ends up lowest (little-endian).
    // Example: bytes 00 00 02 00 give 0x00020000. at + 4 must not pass the string's size.
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return n;
}

std::size_t Count(const std::string& haystack, const std::string& needle)
{
    std::size_t n = 0;
    // Restarts the search one past each hit, so overlapping matches count: "aa" occurs 3 times in
    // "aaaa".
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class DataFileTest : public ::testing::Test {
protected:
    DataFileTest()
    {
        m_prefs.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
        m_prefs.m_pPrompts = &m_prompts;
        // The last-run version matches this version, so loads are not treated as another version's
        // and make no backups. SetDefaults gives every test the default settings that the first
        // store case compares against.
        m_prefs.m_dwLastRunVersion = m_prefs.m_dwAppVersion;
        m_prefs.SetDefaults();
    }

    // Loads bytes into the settings; the cause of the archive error, if any.
    std::optional<CArchiveException::ECause> Load(const std::string& bytes)
    {
        CArchive ar(bytes, "test.dat");
        try {
            m_prefs.Serialize(ar);
        } catch (const CArchiveException& e) {
            // Only archive errors become a cause. Any other exception escapes and fails the test.
            return e.m_cause;
        }
        return std::nullopt;
    }
    std::string Store()
    {
        // An archive built from a name alone is a storing one. m_tNow is fixed to the builder's
        // time, so stored time fields match the built bytes exactly.
        CArchive ar("test.dat");
        ar.m_tNow = CDataFileBuilder::kTime;
        m_prefs.Serialize(ar);
        return ar.Buffer();
    }
    std::string DataFolder() const { return m_dir.Path() + "/data/Olvar Zavodivov/Kestrelon/"; }
    std::string DataPath() const { return DataFolder() + "Kestrelon.dat"; }

    CTempDir m_dir;
    // Members are initialised in declaration order. m_dir must exist before m_root uses its path,
    // and m_root and m_clock must come before m_prefs, which takes both.
    CRegStore m_root{m_dir.Path() + "/registry.reg", "HKEY_CURRENT_USER"};
    CManualClock m_clock;
    CAppPrefs m_prefs{m_root, m_clock};
    CRecordingPrompts m_prompts;
    CDataFileBuilder m_builder;
};

TEST_F(DataFileTest, FileBuiltFromTheLayoutLoadsEveryValue)
{
    const CBytes file = m_builder.File(ExampleSpec());
    const std::string& bytes = file.Get();
    // The header at its fixed offsets.
    EXPECT_EQ(bytes.substr(0, 4), "KRLN");
    EXPECT_EQ(U32At(bytes, 4), 0x00020000u);
    // No two monitors in the example share a value at these offsets, so each check pins one
    // field's position.
    EXPECT_EQ(U32At(bytes, 8), 0x8000000Au);
    EXPECT_EQ(U32At(bytes, 20), 0x00010030u);
    EXPECT_EQ(U32At(bytes, 56), 1u);
    EXPECT_EQ(U32At(bytes, 60), static_cast<std::uint32_t>(-8));
    EXPECT_EQ(U32At(bytes, 116), 0x00100140u);
    EXPECT_EQ(U32At(bytes, 168), static_cast<std::uint32_t>(-3));
    EXPECT_EQ(U32At(bytes, 184), 250u);
    EXPECT_EQ(U32At(bytes, 212) & 0xFFFF, 6u);
    // The global record's actions take CSoundEvent 1 and CBatch 3, so CServer is 5: the
    // first monitor carries the class, the other two the reference 0x8005.
    EXPECT_EQ(m_builder.ClassIndex("CServer"), 5);
    EXPECT_EQ(Count(bytes, std::string("\x03\x00\xFF\xFF\x01\x00\x07\x00" "CServerSRVR", 19)), 1u);
    EXPECT_EQ(Count(bytes, "\x05\x80SRVR"), 2u);

    // A monitor added before the load. The count of 3 below shows that the load replaces the list
    // instead of appending to it.
    m_prefs.m_listServers.AddTail(std::make_unique<CServer>());  // replaced, not kept
    ASSERT_EQ(Load(bytes), std::nullopt);
    EXPECT_EQ(m_prefs.m_dwFileFormat, 0x00020000u);
    EXPECT_EQ(m_prefs.m_dwFileAppVersion, 0x00010030u);
    EXPECT_EQ(m_prefs.m_bOnTop, 1);
    EXPECT_EQ(m_prefs.m_rcWindow, (std::array<std::int32_t, 4>{-8, 20, 1200, 900}));
    EXPECT_EQ(m_prefs.m_nShowState, 3);
    EXPECT_EQ(m_prefs.m_bWindowVisible, 0);
    EXPECT_EQ(m_prefs.m_dwOptions, 0x00100140u);
    EXPECT_EQ(m_prefs.m_nSortColumn, -3);
    EXPECT_EQ(m_prefs.m_nLogCapacity, 250);
    EXPECT_EQ(m_prefs.m_arrColumnWidths, (std::vector<std::uint32_t>{120, 60, 200, 50, 70, 70}));
    EXPECT_EQ(m_prefs.m_globalServer.m_strHost, "127.0.0.1");
    EXPECT_EQ(m_prefs.m_globalServer.m_listBatches.GetHead()->m_strFile, "https://example.org/?host=%h");
    ASSERT_EQ(m_prefs.m_listServers.GetCount(), 3u);
    // The first monitor's description mixes 2-, 3- and 4-byte UTF-8 sequences, so it covers
    // characters outside the 16-bit range as well.
    const CServer& first = **m_prefs.m_listServers.begin();
    EXPECT_EQ(first.m_strDescription, "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80");
    EXPECT_EQ(first.m_dwFlags, 0x40210000u);
    EXPECT_EQ(first.m_nRttTimeout, 250);
    EXPECT_EQ(first.m_nChecks, 1000);
    EXPECT_EQ(first.m_dtAlertStart.m_dt, 46000.25);
    EXPECT_EQ(first.m_dtLastCheck.m_status, COleDateTime::valid);
    // A loaded monitor starts as OK with no failures and no check.
    EXPECT_EQ(first.m_bOk, 1);
    EXPECT_EQ(first.m_nFailCount, 0);
    EXPECT_EQ(first.m_pStatus, nullptr);
    const CServer& second = **std::next(m_prefs.m_listServers.begin());
    // A 300-character host loads whole.
    EXPECT_EQ(second.m_strHost, std::string(300, 'h'));
    EXPECT_EQ(second.m_nFailures, 7);
    const CServer& third = **std::next(m_prefs.m_listServers.begin(), 2);
    // An empty port and an empty batch list load as empty, with nothing taken from the record
    // before them.
    EXPECT_EQ(third.m_strPort, "");
    EXPECT_TRUE(third.m_listBatches.IsEmpty());
    EXPECT_EQ(m_prefs.m_log.m_strPath, "/var/tmp/kestrelon \xC3\xA9.log");
    EXPECT_EQ(m_prefs.m_log.m_dwFlags, 0x00210004u);
    EXPECT_EQ(m_prefs.m_log.m_strAux, "aux");
    EXPECT_EQ(m_prefs.m_log.m_nAux, 77u);
    EXPECT_EQ(m_prefs.m_email.m_dwFlags, EMAIL_AUTH);
    EXPECT_EQ(m_prefs.m_email.GetSecurity(), EEmailSecurity::kNone);  // written before the choice existed
    EXPECT_EQ(m_prefs.m_email.m_strTo, "a@example.org;b@example.org");
    EXPECT_EQ(m_prefs.m_email.m_strPassword, "s\xC3\xA9" "cret");
}

TEST_F(DataFileTest, EmailSecurityIsKeptInTwoSpareFlagBits)
{
    ASSERT_EQ(Load(m_builder.File(ExampleSpec()).Get()), std::nullopt);
    m_prefs.m_email.SetSecurity(EEmailSecurity::kStartTls);
    // StartTls sets 0x400 and Tls sets 0x800, beside EMAIL_AUTH, which is left untouched.
    EXPECT_EQ(m_prefs.m_email.m_dwFlags, EMAIL_AUTH | 0x400u);
    // A store followed by a load keeps the choice, so the bits survive the file.
    ASSERT_EQ(Load(Store()), std::nullopt);
    EXPECT_EQ(m_prefs.m_email.GetSecurity(), EEmailSecurity::kStartTls);
    m_prefs.m_email.SetSecurity(EEmailSecurity::kTls);
    EXPECT_EQ(m_prefs.m_email.m_dwFlags, EMAIL_AUTH | 0x800u);
    // Both bits, which no version writes, count as the stricter choice.
    m_prefs.m_email.m_dwFlags |= 0x400u;
    EXPECT_EQ(m_prefs.m_email.GetSecurity(), EEmailSecurity::kTls);
    m_prefs.m_email.SetSecurity(EEmailSecurity::kNone);
    // kNone clears both bits and leaves only EMAIL_AUTH.
    EXPECT_EQ(m_prefs.m_email.m_dwFlags, EMAIL_AUTH);
}

TEST_F(DataFileTest, StoringWritesTheLayoutByteForByte)
{
    // Defaults: a new installation's first save (no monitors, the default actions).
    CPrefsSpec defaults;
    // The log path is set on both sides, so the stored file and the built one agree on it.
    defaults.log.path = u"/logs/Kestrelon.log";
    m_prefs.m_log.m_strPath = "/logs/Kestrelon.log";
    EXPECT_EQ(Store(), m_builder.File(defaults).Get());

    // Every value of another writer's file comes back as it was.
    CPrefsSpec example = ExampleSpec();
    // Store always writes this version as the writer. The spec is set to match, so a load followed
    // by a store returns the exact input.
    example.writer = m_prefs.m_dwAppVersion;
    const std::string bytes = m_builder.File(example).Get();
    ASSERT_EQ(Load(bytes), std::nullopt);
    EXPECT_EQ(Store(), bytes);
}

TEST_F(DataFileTest, OlderFormatWithEightBitStringsAndBareTimesIsSavedAsVersion2)
{
    CPrefsSpec old = ExampleSpec();
    old.format = 0x00010000;
    // The builder writes the older string and time forms, as the format 1.0 header below shows.
    m_builder.m_bOlderForms = true;
    const std::string bytes = m_builder.File(old).Get();
    // A bare 32-bit time, so the writer's version follows at 12.
    EXPECT_EQ(U32At(bytes, 8), static_cast<std::uint32_t>(CDataFileBuilder::kTime));
    EXPECT_EQ(U32At(bytes, 12), 0x00010030u);
    ASSERT_EQ(Load(bytes), std::nullopt);
    // The load keeps the file's format 1.0, but the store below writes the current layout.
    EXPECT_EQ(m_prefs.m_dwFileFormat, 0x00010000u);
    // No e-mail record in 1.0: the defaults stay.
    EXPECT_EQ(m_prefs.m_email.m_strSubject, LoadString(2051));
    EXPECT_EQ(m_prefs.m_email.m_strServer, "");

    CPrefsSpec expected = ExampleSpec();
    expected.writer = m_prefs.m_dwAppVersion;
    // The e-mail record in the stored file is the default one, since the 1.0 file left the
    // defaults in place.
    expected.email = CEmailSpec{};
    m_builder.m_bOlderForms = false;
    EXPECT_EQ(Store(), m_builder.File(expected).Get());
}

TEST_F(DataFileTest, EveryTruncationIsEndOfFile)
{
    const std::string bytes = m_builder.File(ExampleSpec()).Get();
    // Every proper prefix is tried, including the empty one at n = 0. Each must fail with
    // endOfFile, never load and never give another cause.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // A fresh settings object for each prefix, so a partial load cannot leave state behind for
        // the next one.
        CAppPrefs prefs(m_root, m_clock);
        const std::string prefix = bytes.substr(0, n);
        CArchive ar(prefix, "test.dat");
        try {
            prefs.Serialize(ar);
            ADD_FAILURE() << "a file cut at " << n << " loaded";
        } catch (const CArchiveException& e) {
            ASSERT_EQ(e.m_cause, CArchiveException::endOfFile) << n;
        }
    }
}

TEST_F(DataFileTest, FlippedBytesLoadOrFailWithACauseNeverOtherwise)
{
    const std::string bytes = m_builder.File(ExampleSpec()).Get();
    std::map<int, int> causes;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // XOR with 0xFF changes every bit of the byte, so each position is damaged exactly once.
        damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
        CAppPrefs prefs(m_root, m_clock);
        CArchive ar(damaged, "test.dat");
        try {
            prefs.Serialize(ar);
            // Key 0 counts damaged files that still loaded, for example when a flipped byte sits
            // inside a value.
            ++causes[0];
        } catch (const CArchiveException& e) {
            ++causes[e.m_cause];
        }
    }
    EXPECT_GT(causes[0], 0);
    EXPECT_GT(causes[CArchiveException::endOfFile], 0);
    EXPECT_GT(causes[CArchiveException::badIndex], 0);
    EXPECT_GT(causes[CArchiveException::badClass], 0);

    struct Case {
        const char* name;
        std::size_t at;
        CArchiveException::ECause cause;
    };
    // The first "SRVR" is the global record's, which comes before any monitor.
    const std::size_t serverMagic = bytes.find("SRVR");
    const Case cases[] = {
        {"file magic", 0, CArchiveException::badIndex},
        {"format version", 4, CArchiveException::badIndex},
        {"first monitor's class name", bytes.find("CServer"), CArchiveException::badClass},
        {"global record's magic", serverMagic, CArchiveException::badIndex},
        {"global record's version", serverMagic + 6, CArchiveException::badIndex},
    };
    // Fixed positions that must give one exact cause, unlike the counts above.
    for (const Case& c : cases) {
        std::string damaged = bytes;
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0xFF);
        EXPECT_EQ(Load(damaged), c.cause) << c.name;
    }
}

TEST_F(DataFileTest, HugeLengthsAndCountsAreEndOfFile)
{
    CPrefsSpec spec;
    spec.columnWidths = {1, 2};
    spec.servers.resize(1);
    spec.servers[0].description = u"abc";
    const std::string bytes = m_builder.File(spec).Get();
    struct Case {
        const char* name;
        std::size_t at;
        std::string replaced;  // the bytes put in place of as many bytes
        std::string inserted;
    };
    const std::size_t description = bytes.find(std::string("\xFF\xFE\xFF\x03" "a\0b\0c\0", 10));
    const std::size_t monitorCount = bytes.find(std::string("\x01\x00\xFF\xFF\x01\x00\x07\x00" "CServer", 15));
    // Each case turns a count or length into an escape form holding a huge value. The load must
    // report endOfFile, because the file cannot hold that many items.
    const Case cases[] = {
        {"column widths 0xFFFFFFFE", 212, "\xFF\xFF", std::string("\xFE\xFF\xFF\xFF", 4)},
        {"column widths 2^64-1", 212, "\xFF\xFF", std::string(12, '\xFF')},
        {"monitors 0xFFFFFFFE", monitorCount, "\xFF\xFF", std::string("\xFE\xFF\xFF\xFF", 4)},
        {"description of 2^62 units", description + 3, "\xFF",
         std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\x40", 14)},
    };
    for (const Case& c : cases) {
        // Guards the searches above: a layout change that moves the bytes fails here instead of
        // damaging the wrong place.
        ASSERT_NE(c.at, std::string::npos) << c.name;
        std::string damaged = bytes;
        // The replacement is longer than the bytes it covers, so the inserted bytes push the rest
        // of the file back unchanged.
        damaged.replace(c.at, c.replaced.size(), c.replaced + c.inserted);
        EXPECT_EQ(Load(damaged), CArchiveException::endOfFile) << c.name;
    }
}

// The recovery paths, with the files before and after. Keys: the data file, its
// ".broken" keeping, the backup of this version, of the last-run version and the
// backup of a damaged backup.
TEST_F(DataFileTest, DamagedFilesGoThroughRecoveryWithoutLosingAnything)
{
    CPrefsSpec goodSpec;
    goodSpec.servers.resize(1);
    goodSpec.servers[0].host = u"127.0.0.2";
    const std::string good = m_builder.File(goodSpec).Get();
    CPrefsSpec newerSpec = goodSpec;
    newerSpec.format = 0x00020001;
    const std::string newer = m_builder.File(newerSpec).Get();
    // A wrong magic, so the load fails at once.
    const std::string bad = "KRLX and then some";
    const std::uint32_t app = m_prefs.m_dwAppVersion;
    // One less than this version is enough to count as another version that ran last.
    const std::uint32_t older = app - 1;

    // exitAfterQuestion and exitAfterError both throw CExitProgram with code 1. That is why the
    // exit check compares against exitAfterQuestion with >=.
    enum EEnd { loaded, defaults, exitAfterQuestion, exitAfterError };
    using Files = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::uint32_t lastRun;
        Files before;
        bool bOk;
        EEnd end;
        Files after;
    };
    // "empty file, OK" ends with no data file at all: the empty file is deleted and nothing is
    // saved.
    const Case cases[] = {
        {"empty file, OK: deleted", app, {{"data", ""}}, true, defaults, {}},
        {"damaged, Cancel: nothing touched", app, {{"data", bad}, {"broken", "old"}}, false, exitAfterQuestion,
         {{"data", bad}, {"broken", "old"}}},
        {"too new, Cancel", app, {{"data", newer}}, false, exitAfterQuestion, {{"data", newer}}},
        {"damaged, OK: kept as .broken, replacing an older one", app, {{"data", bad}, {"broken", "old"}}, true,
         defaults, {{"broken", bad}}},
        {"damaged, OK: the backup of this version loads", app, {{"data", bad}, {"this.bak", good}}, true, loaded,
         {{"data", good}, {"broken", bad}, {"this.bak", good}}},
        {"damaged, OK, another version ran last: to its backup", older, {{"data", bad}}, true, defaults,
         {{"older.bak", bad}}},
        {"damaged, OK, no version recorded: kept as .broken", 0, {{"data", bad}}, true, defaults, {{"broken", bad}}},
        {"missing: the backup of this version loads", app, {{"this.bak", good}}, true, loaded,
         {{"data", good}, {"this.bak", good}}},
        {"missing, empty backup: defaults", app, {{"this.bak", ""}}, true, defaults, {{"this.bak", ""}}},
        {"restored backup damaged: set aside, exit", app, {{"this.bak", bad}}, true, exitAfterError,
         {{"this.bak.bak", bad}}},
        {"damaged, OK, backup damaged too", app, {{"data", bad}, {"this.bak", newer}}, true, exitAfterError,
         {{"broken", bad}, {"this.bak.bak", newer}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own folder and settings, so files from one case never reach the
        // next.
        CTempDir dir;
        CRegStore root(dir.Path() + "/registry.reg", "HKEY_CURRENT_USER");
        CAppPrefs prefs(root, m_clock);
        CRecordingPrompts prompts;
        prompts.m_bAnswerOk = c.bOk;
        prefs.m_pPrompts = &prompts;
        prefs.m_location.SetKnownFolders(TestFolders(dir.Path()));
        prefs.m_dwLastRunVersion = c.lastRun;
        prefs.SetDefaults();
        std::string path;
        ASSERT_EQ(prefs.m_location.GetUserDataFilePath(true, path), 0);
        const std::map<std::string, std::string> names = {
            {"data", path},
            {"broken", path + ".broken"},
            {"this.bak", VersionBackupPath(path, app)},
            {"older.bak", VersionBackupPath(path, older)},
            {"this.bak.bak", VersionBackupPath(path, app) + ".bak"},
        };
        for (const auto& [key, bytes] : c.before)
            WriteFile(names.at(key), bytes);

        int nExit = -1;
        try {
            prefs.LoadDataFile();
        } catch (const CExitProgram& e) {
            nExit = e.m_nExitCode;
        }
        // -1 means no CExitProgram was thrown.
        EXPECT_EQ(nExit, c.end >= exitAfterQuestion ? 1 : -1);
        // Every named file is checked, so a file missing from "after" must not exist, and a stray
        // .broken file or backup fails the case.
        for (const auto& [key, file] : names) {
            const auto it = c.after.find(key);
            if (it == c.after.end())
                EXPECT_FALSE(Exists(file)) << key;
            else
                EXPECT_EQ(ReadFile(file), it->second) << key;
        }
        if (c.end == loaded) {
            ASSERT_EQ(prefs.m_listServers.GetCount(), 1u);
            EXPECT_EQ(prefs.m_listServers.GetHead()->m_strHost, "127.0.0.2");
        } else {
            EXPECT_TRUE(prefs.m_listServers.IsEmpty());
        }
        // The question comes only when the data file itself existed, even if it was empty. A
        // missing file goes straight to the backup.
        const bool bAsked = c.before.count("data") != 0;
        std::size_t nMessage = 0;
        if (bAsked) {
            ASSERT_GT(prompts.m_messages.size(), 0u);
            EXPECT_TRUE(prompts.m_messages[0].bQuestion);
            EXPECT_EQ(prompts.m_messages[0].icon, CDataFilePrompts::EIcon::exclamation);
            nMessage = 1;
        }
        // A failed restore adds one error message that says the program will close, after the
        // question if one was asked.
        if (c.end == exitAfterError) {
            ASSERT_EQ(prompts.m_messages.size(), nMessage + 1);
            EXPECT_EQ(prompts.m_messages[nMessage].icon, CDataFilePrompts::EIcon::error);
            EXPECT_NE(prompts.m_messages[nMessage].text.find("Kestrelon will now close."), std::string::npos);
        } else {
            EXPECT_EQ(prompts.m_messages.size(), nMessage);
        }
    }
}

TEST_F(DataFileTest, RecoveryQuestionNamesTheFileAndTheError)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "Error #13: The data is invalid"},
        {"bad magic", "KRLX", DataPath() + " has an invalid format."},
        {"cut short", "KRLN\x00\x00", "Unexpected end of " + DataPath() + "."},
    };
    // The folder must exist, since WriteFile is given only the file path.
    ASSERT_EQ(CreateFolders(DataFolder()), 0);
    for (const Case& c : cases) {
        m_prompts.m_messages.clear();
        WriteFile(DataPath(), c.bytes);
        // With the recording prompts' default answer, every one of these loads ends in
        // CExitProgram.
        EXPECT_THROW(m_prefs.LoadDataFile(), CExitProgram);
        ASSERT_EQ(m_prompts.m_messages.size(), 1u) << c.name;
        // Message 25242 takes the path and the cause. An empty file gives a system error, a wrong
        // magic gives "invalid format" and a cut file gives "Unexpected end".
        EXPECT_EQ(m_prompts.m_messages[0].text, FormatInserts(LoadString(25242), {DataPath(), c.error})) << c.name;
    }
}

TEST_F(DataFileTest, LoadingAFileOfAnotherVersionKeepsAVersionBackup)
{
    struct Case {
        const char* name;
        std::uint32_t lastRun;
        std::uint32_t format;
        std::uint32_t writer;
        std::uint32_t backupVersion;  // 0: none
    };
    const std::uint32_t app = m_prefs.m_dwAppVersion;
    // The backup is named after the file's writer. When the file names no writer, it is named
    // after the last-run version. No backup is made when this version ran last and wrote the file,
    // or when no version is known at all.
    const Case cases[] = {
        {"another version ran last", 0x00010020, 0x00020000, 0x00010030, 0x00010030},
        {"the file names no writer", 0x00010020, 0x00020000, 0, 0x00010020},
        {"older format, same version", app, 0x00010000, 0x00010030, 0x00010030},
        {"nothing changed", app, 0x00020000, app, 0},
        {"no version anywhere", 0, 0x00020000, 0, 0},
    };
    ASSERT_EQ(CreateFolders(DataFolder()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrefsSpec spec;
        spec.format = c.format;
        spec.writer = c.writer;
        const std::string bytes = m_builder.File(spec).Get();
        WriteFile(DataPath(), bytes);
        // A stale backup under the writer's name. It is replaced only when the case's backup
        // version is 0x00010030, and otherwise it must be left as it is.
        WriteFile(VersionBackupPath(DataPath(), 0x00010030), "older backup of the same name");
        m_prefs.m_dwLastRunVersion = c.lastRun;
        EXPECT_TRUE(m_prefs.LoadDataFile());
        for (std::uint32_t v : {0x00010020u, 0x00010030u, app}) {
            const std::string backup = VersionBackupPath(DataPath(), v);
            if (v == c.backupVersion)
                EXPECT_EQ(ReadFile(backup), bytes) << backup;
            else if (v == 0x00010030)
                EXPECT_EQ(ReadFile(backup), "older backup of the same name");
            else
                EXPECT_FALSE(Exists(backup)) << backup;
            // Removes the other backups so the next case starts clean. The 0x00010030 one is
            // rewritten at the top of each case anyway.
            if (v != 0x00010030)
                DeleteFile(backup);
        }
        EXPECT_TRUE(m_prompts.m_messages.empty());
    }
}

TEST_F(DataFileTest, SavingWritesAWholeOwnerOnlyFileThroughARename)
{
    // No data folder yet: loading keeps the defaults, saving creates the folder.
    EXPECT_TRUE(m_prefs.LoadDataFile());
    EXPECT_FALSE(Exists(DataFolder()));
    m_prefs.m_listServers.AddTail(std::make_unique<CServer>())->m_strHost = "localhost";
    ASSERT_TRUE(m_prefs.SaveDataFile());
    const std::string first = ReadFile(DataPath());
    EXPECT_EQ(Mode(DataPath()), 0600u);
    // The save created the missing folder, and the folder is owner-only.
    EXPECT_EQ(Mode(DataFolder()), 0700u);

    // A file that was readable by others becomes owner-only; saving again with no
    // change writes the same bytes but for the time values.
    chmod(DataPath().c_str(), 0644);
    ASSERT_TRUE(m_prefs.SaveDataFile());
    EXPECT_EQ(Mode(DataPath()), 0600u);
    CDataFileBuilder builder;
    CPrefsSpec spec;
    spec.servers.resize(1);
    spec.servers[0].host = u"localhost";
    // The log path is copied from the settings, since its default depends on the test folders.
    spec.log.path = std::u16string(m_prefs.m_log.m_strPath.begin(), m_prefs.m_log.m_strPath.end());
    const CBytes expected = builder.File(spec);
    EXPECT_EQ(WithoutTimes(ReadFile(DataPath()), expected.TimeOffsets()), WithoutTimes(expected.Get(), expected.TimeOffsets()));
    // Two saves with no change in between differ only in their time values.
    EXPECT_EQ(WithoutTimes(first, expected.TimeOffsets()), WithoutTimes(ReadFile(DataPath()), expected.TimeOffsets()));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataFolder()), std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(DataFileTest, SaveErrorsAreShownAndChangeNothing)
{
    WriteFile(m_dir.Path() + "/file", "x");
    // The parent of the data path is a regular file, so the folder cannot be created.
    m_prefs.m_location.m_strUserDataFilePath = m_dir.Path() + "/file/Kestrelon.dat";
    EXPECT_FALSE(m_prefs.SaveDataFile());
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    EXPECT_EQ(m_prompts.m_messages[0].text, m_dir.Path() + "/file/Kestrelon.dat contains an incorrect path.");
    EXPECT_EQ(m_prompts.m_messages[0].icon, CDataFilePrompts::EIcon::exclamation);
    // The failed save left the blocking file as it was.
    EXPECT_EQ(ReadFile(m_dir.Path() + "/file"), "x");

    // Save clears the modified flag even when it fails.
    m_prefs.m_bModified = 1;
    m_prefs.Save();
    EXPECT_FALSE(m_prefs.IsModified());
}
}  // namespace
