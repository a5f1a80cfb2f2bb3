// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

#include "log/AppFileLog.h"
#include "persistence/Archive.h"
#include "support/DataFileBuilder.h"
#include "support/ManualClock.h"
#include "support/MonitorFixture.h"
#include "support/PrefsFolders.h"
#include "support/TempDir.h"

namespace {
// The header written into a new or empty file. A file whose first line starts with the program's
// name is also accepted, even in lower case ("kestrelon notes"). Any other file, including one
// whose first line is shorter than the name, is refused and left as it was.
const std::string kHeader = "Kestrelon Log File - https://www.kestrelon.example.org\r\n\r\n";

TEST(LogFileTest, AppendsLinesWithCrLfAfterAHeaderOrSwitchesOffWithTheReason)
{
    struct Case {
        const char* name;
        // std::nullopt means no file exists, while "" means an empty file exists; the two cases
        // must both end with the header.
        std::optional<std::string> before;  // the file's content; none: no file
        std::uint32_t flags;
        std::string line;
        std::string after;  // the file's content afterwards
        // Empty means no reason may be reported at all; otherwise exactly one reason is expected.
        std::string disabled;  // the reason given, "%1" the path
    };
    // With LOG_DATE_PREFIX the clock's date is put before the line even when the line already
    // starts with one, giving "2026-12-07 2026-12-07 12:00:00: x". A line that cannot be encoded
    // leaves the file byte for byte as before and is reported as a full disk.
    const Case cases[] = {
        {"first event creates the file with its header", std::nullopt, LOG_TO_FILE, "line", kHeader + "line\r\n", ""},
        {"an empty file gets the header first", "", LOG_TO_FILE, "line", kHeader + "line\r\n", ""},
        {"a file of the user's whose first line starts with the name", "kestrelon notes\r\nold\r\n", LOG_TO_FILE,
         "line", "kestrelon notes\r\nold\r\nline\r\n", ""},
        {"the date prefix comes before the line's own date", kHeader, LOG_TO_FILE | LOG_DATE_PREFIX,
         "2026-12-07 12:00:00: x", kHeader + "2026-12-07 2026-12-07 12:00:00: x\r\n", ""},
        {"line breaks inside a line are CR LF too", kHeader, LOG_TO_FILE, "a\nb", kHeader + "a\r\nb\r\n", ""},
        {"someone else's file is left alone", "Other things\r\n", LOG_TO_FILE, "line", "Other things\r\n",
         "Access to %1 was denied."},
        {"a first line shorter than the name", "Kest\r\n", LOG_TO_FILE, "line", "Kest\r\n",
         "Access to %1 was denied."},
        {"a character the locale cannot write", kHeader + "old\r\n", LOG_TO_FILE, "caf\xC3\xA9",
         kHeader + "old\r\n", "Disk full while accessing %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CManualClock clock;
        CAppFileLog log;
        log.m_strPath = dir.Path() + "/Kestrelon.log";
        log.m_dwFlags = c.flags;
        // The manual clock supplies the date used by LOG_DATE_PREFIX, so the expected text is
        // fixed.
        log.m_pClock = &clock;
        std::vector<std::string> reasons;
        // Reasons are collected rather than overwritten so that a second report would fail the
        // size check below.
        log.m_fnDisabled = [&](const std::string& text) { reasons.push_back(text); };
        if (c.before)
            WriteFile(log.m_strPath, *c.before);
        log.AppendLine(c.line);
        EXPECT_EQ(ReadFile(log.m_strPath), c.after);
        if (c.disabled.empty()) {
            EXPECT_TRUE(reasons.empty());
        } else {
            ASSERT_EQ(reasons.size(), 1u);
            std::string expected = "File logging disabled: " + c.disabled;
            // The path differs for each temporary folder, so "%1" is filled in only here.
            expected.replace(expected.find("%1"), 2, log.m_strPath);
            EXPECT_EQ(reasons[0], expected);
        }
    }
}

TEST(LogFileTest, PathsThatCannotBeOpenedSwitchOffWithTheFrameworkText)
{
    CTempDir dir;
    mkdir((dir.Path() + "/folder").c_str(), 0700);
    struct Case {
        std::string path;
        std::string reason;
    };
    // An empty path is named "an unnamed file". A missing parent folder is reported as an
    // incorrect path, while a path that is a folder is reported as access denied.
    const Case cases[] = {
        {"", "an unnamed file contains an incorrect path."},
        {dir.Path() + "/missing/Kestrelon.log", dir.Path() + "/missing/Kestrelon.log contains an incorrect path."},
        {dir.Path() + "/folder", "Access to " + dir.Path() + "/folder was denied."},
    };
    for (const Case& c : cases) {
        CAppFileLog log;
        log.m_strPath = c.path;
        log.m_dwFlags = LOG_TO_FILE;
        std::string reason;
        log.m_fnDisabled = [&](const std::string& text) { reason = text; };
        log.AppendLine("line");
        EXPECT_EQ(reason, "File logging disabled: " + c.reason) << c.path;
    }
}

// The log does not go on writing into the removed file: the second line lands in a new file that
// starts with the header again, and "one" is gone.
TEST(LogFileTest, ADeletedFileIsCreatedAgainWithItsHeader)
{
    CTempDir dir;
    CAppFileLog log;
    log.m_strPath = dir.Path() + "/Kestrelon.log";
    log.m_dwFlags = LOG_TO_FILE;
    log.AppendLine("one");
    std::remove(log.m_strPath.c_str());
    log.AppendLine("two");
    EXPECT_EQ(ReadFile(log.m_strPath), kHeader + "two\r\n");
}

TEST(LogFileTest, RecordRoundTripsAndANewerVersionIsRefused)
{
    CAppFileLog log;
    log.m_strPath = "/home/u/Kestrelon.log";
    log.m_strAux = "aux";
    log.m_dwFlags = LOG_TO_FILE | 0x80;
    log.m_nAux = 3;
    CArchive out("test.dat");
    // The time written is the archive's m_tNow, not a time held by the log; reading it back sets
    // m_tSaved to 1234.
    out.m_tNow = 1234;
    log.Serialize(out);
    const std::string expected = CBytes()
                                     .U32(0)
                                     .U32(0x00010000)
                                     .Str(u"aux")
                                     .Time(1234)
                                     .U32(0x00010080)
                                     .U32(3)
                                     .Zeros32(4)
                                     .Str(u"/home/u/Kestrelon.log")
                                     .Empty(2)
                                     .Zeros32(2)
                                     .Empty(2)
                                     .Zeros32(4)
                                     .U32(0x00010000)
                                     .Get();
    EXPECT_EQ(out.Buffer(), expected);

    CAppFileLog loaded;
    CArchive in(expected, "test.dat");
    loaded.Serialize(in);
    EXPECT_EQ(loaded.m_strPath, log.m_strPath);
    EXPECT_EQ(loaded.m_strAux, "aux");
    EXPECT_EQ(loaded.m_dwFlags, log.m_dwFlags);
    EXPECT_EQ(loaded.m_nAux, 3u);
    EXPECT_EQ(loaded.m_tSaved, 1234);

    std::string newer = expected;
    // Byte 4 is the low byte of the second U32 written, the record's version 0x00010000. Setting
    // it to 1 gives 0x00010001, which must be refused with badIndex rather than read.
    newer[4] = 1;  // version 0x00010001
    CArchive newerIn(newer, "test.dat");
    try {
        loaded.Serialize(newerIn);
        // FAIL is reached only if Serialize accepts the newer version.
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

class LogFileEventTest : public MonitorFixture {};

// Level-1 events reach the file; a failure switches file logging off and says so in
// the log window once the main window exists, and is swallowed before.
TEST_F(LogFileEventTest, FailuresSwitchFileLoggingOffOnlyOnceTheWindowExists)
{
    // The folder "missing" does not exist, so every attempt to open this path fails.
    m_prefs.m_log.m_strPath = m_dir.Path() + "/missing/Kestrelon.log";
    m_prefs.m_log.m_dwFlags = LOG_TO_FILE;
    // Before the frame exists the failure is swallowed: logging stays on and only the event
    // reaches the log window.
    m_prefs.LogEvent(1, "before the window");
    EXPECT_TRUE(m_prefs.m_log.IsEnabled());
    EXPECT_EQ(TakeLog(), (LogLines{{1, "before the window"}}));

    // Once the frame exists, the same failure switches logging off. The reason is logged at level
    // 0, ahead of the event that caused it.
    CreateFrame();
    m_prefs.LogEvent(1, "after");
    EXPECT_FALSE(m_prefs.m_log.IsEnabled());
    EXPECT_EQ(TakeLog(), (LogLines{{0, "File logging disabled: " + m_prefs.m_log.m_strPath +
                                           " contains an incorrect path."},
                                   {1, "after"}}));

    // Logging is switched on again with a writable path. The level-0 line reaches only the window;
    // the level-1 line goes to the file with the clock's date and time before it.
    m_prefs.m_log.m_strPath = m_dir.Path() + "/Kestrelon.log";
    m_prefs.m_log.m_dwFlags = LOG_TO_FILE;
    m_prefs.LogEvent(0, "window only");
    m_prefs.LogEvent(1, "to the file");
    EXPECT_EQ(ReadFile(m_prefs.m_log.m_strPath), kHeader + "2026-12-07 12:00:00: to the file\r\n");
}
}  // namespace
