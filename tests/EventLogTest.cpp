// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "log/EventLog.h"
#include "log/LogFileSink.h"
#include "log/LogView.h"
#include "platform/LineText.h"
#include "support/ManualClock.h"

using ::testing::ElementsAre;

namespace {
// Lines are kept in memory in order, and m_fnOnLine runs inside each write, so a test can log
// again while a line is being written.
class CMemoryLogFile final : public CLogFileSink {
public:
    bool IsEnabled() const override { return m_bEnabled; }
    void AppendLine(const std::string& line) override
    {
        m_lines.push_back(line);
        if (m_fnOnLine)
            m_fnOnLine();
    }
    bool m_bEnabled = true;
    std::vector<std::string> m_lines;
    std::function<void()> m_fnOnLine;
};

class EventLogTest : public ::testing::Test {
protected:
    // The view and the file are attached by pointer. m_clock is declared before m_log, so the log
    // is built from a clock that is already constructed.
    EventLogTest() : m_log(m_clock)
    {
        m_log.m_pView = &m_view;
        m_log.m_pFile = &m_file;
    }
    // The window's lines without their time stamps.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        // The prefix is taken once, at construction. The stamp format has a fixed width, so
        // stripping its length also works for lines stamped after the clock has moved.
        for (const std::string& line : m_view.Lines())
            out.push_back(line.substr(m_prefix.size()));
        return out;
    }
    // Every line passes m_bWindow, so a test can turn the window off for later lines.
    void Log(int nLevel, const std::string& text) { m_log.LogEvent(nLevel, text, m_bWindow); }

    CManualClock m_clock;
    CLogView m_view;
    CMemoryLogFile m_file;
    CEventLog m_log;
    bool m_bWindow = true;
    // Must stay declared after m_clock, since it reads the clock's time when the fixture is built.
    std::string m_prefix = m_clock.Now().Format("%Y-%m-%d %X") + ": ";
};

TEST_F(EventLogTest, LineCarriesTheTimeStampAndTheTextAsItStands)
{
    // With no arguments the text is not treated as a pattern, so "%1", "%s" and "100%" appear
    // unchanged.
    Log(0, "host:80 - 100% - %1 %s");
    ASSERT_EQ(m_view.GetCount(), 1u);
    EXPECT_EQ(m_view.Lines()[0], "2026-12-07 12:00:00: host:80 - 100% - %1 %s");
}

// A text from a user, a file or a server is one line wherever it goes, and no part of
// it reaches a terminal as a control sequence.
TEST_F(EventLogTest, ControlCharactersInTheTextAreWrittenEscaped)
{
    std::vector<std::string> echoed;
    m_log.m_fnEcho = [&](int, std::string_view, const std::string& line) { echoed.push_back(line); };
    Log(1, "a.example:25 - Mail\r\n2026-12-07 12:00:05: forged.example:25 - OK\x1b]0;t\x07\xc2\x85\t\xff.");
    const std::string expected = m_prefix +
                                 "a.example:25 - Mail\\x0D\\x0A2026-12-07 12:00:05: forged.example:25 - "
                                 "OK\\x1B]0;t\\x07\\u0085\\x09\xef\xbf\xbd.";
    EXPECT_THAT(m_view.Lines(), ElementsAre(expected));
    EXPECT_THAT(m_file.m_lines, ElementsAre(expected));
    EXPECT_THAT(echoed, ElementsAre(expected));
    // A backslash is not doubled, so only the escapes produced above contain one.
    Log(0, "caf\xc3\xa9 \\ 100% \xe2\x9c\x93");  // printable text stays as it is
    EXPECT_EQ(m_view.Lines().back(), m_prefix + "caf\xc3\xa9 \\ 100% \xe2\x9c\x93");
}

// Long runs of plain text are taken several bytes at a time: a character to escape is
// found at any place in them.
TEST(LineTextTest, CharacterToEscapeIsFoundAnywhereInALongText)
{
    // The cases are the last C0 control, DEL, a C1 control and an invalid byte. Each is inserted
    // at every position from 0 to 17 of 17 spaces, so it lands inside and at both edges of any
    // multi-byte block.
    for (const auto& [bad, escaped] : {std::pair<std::string, std::string>{"\x1f", "\\x1F"}, {"\x7f", "\\x7F"},
                                       {"\xc2\x85", "\\u0085"}, {"\xff", "\xef\xbf\xbd"}}) {
        for (std::size_t i = 0; i <= 17; ++i) {
            std::string text(17, ' ');
            std::string expected = text;
            text.insert(i, bad);
            expected.insert(i, escaped);
            EXPECT_EQ(EscapeForLine(text), expected) << i;
        }
    }
}

TEST(LogViewTest, KeepsItsLinesInOrderAsItsStorageWrapsAndGrows)
{
    // Lines go from both ends now and then, so the storage wraps before it grows.
    CLogView view;
    // A capacity of 1000 exceeds the 200 lines appended, so only the explicit deletions change the
    // count; a deque mirrors the expected contents.
    view.SetCapacity(1000);
    std::deque<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        view.AppendLine("line " + std::to_string(i));
        expected.push_back("line " + std::to_string(i));
        if (i % 3 == 0) {
            view.DeleteFirstLine();
            expected.pop_front();
        }
        if (i % 7 == 6) {
            view.DeleteLastLine();
            expected.pop_back();
        }
        ASSERT_EQ(view.Lines(), std::vector<std::string>(expected.begin(), expected.end())) << i;
    }
    // A smaller window keeps the newest lines, in a smaller ring that wraps again.
    view.SetCapacity(10);
    // Deleting the first line before each append keeps the count at ten, so the smaller ring wraps
    // repeatedly. The deque keeps every line, and only its last ten are compared.
    for (int i = 0; i < 30; ++i) {
        view.DeleteFirstLine();
        view.AppendLine("again " + std::to_string(i));
        expected.push_back("again " + std::to_string(i));
    }
    ASSERT_EQ(view.GetCount(), 10u);
    EXPECT_EQ(view.Lines(), std::vector<std::string>(expected.end() - 10, expected.end()));
    view.Clear();
    view.AppendLine("after");
    EXPECT_THAT(view.Lines(), ElementsAre("after"));
}

// A level -1 line is transient: the next line, transient or not, takes its place, and after a
// non-transient line nothing is pending.
TEST_F(EventLogTest, TransientLineIsReplacedByTheNext)
{
    Log(0, "first");
    Log(-1, "a - Checking");
    Log(-1, "b - Checking");
    Log(0, "a - OK");
    EXPECT_THAT(Texts(), ElementsAre("first", "a - OK"));
    EXPECT_FALSE(m_log.IsTransientPending());
}

TEST_F(EventLogTest, ClearAfterTransientLineDeletesNothingLater)
{
    Log(0, "kept?");
    Log(-1, "a - Checking");
    // Clearing the view leaves the pending flag set, yet the next line must not delete anything in
    // place of the transient.
    m_view.Clear();
    EXPECT_TRUE(m_log.IsTransientPending());
    Log(0, "after clear");
    EXPECT_THAT(Texts(), ElementsAre("after clear"));
}

TEST_F(EventLogTest, CapacityDropsTheOldestLine)
{
    for (int i = 0; i < 100; ++i)
        Log(0, "line " + std::to_string(i));
    Log(0, "newest");
    ASSERT_EQ(m_view.GetCount(), 100u);
    EXPECT_EQ(Texts().front(), "line 1");
    EXPECT_EQ(Texts().back(), "newest");

    m_view.SetCapacity(10);
    ASSERT_EQ(m_view.GetCount(), 10u);
    EXPECT_EQ(Texts().front(), "line 91");
}

TEST_F(EventLogTest, CapacityZeroEmptiesTheWindowAndAppendsNothing)
{
    Log(0, "one");
    Log(0, "two");
    // Capacity 0 stops window output but not the file: "four", at level 1, is still written.
    m_view.SetCapacity(0);
    EXPECT_EQ(m_view.GetCount(), 0u);
    Log(0, "three");
    Log(1, "four");
    EXPECT_EQ(m_view.GetCount(), 0u);
    EXPECT_EQ(m_file.m_lines.size(), 1u);
}

// Only level 1 lines go to the file, and only while the file reports itself enabled.
TEST_F(EventLogTest, OnlyLevelOneReachesTheFile)
{
    Log(-1, "checking");
    Log(0, "ok");
    Log(1, "OK (again)");
    m_file.m_bEnabled = false;
    Log(1, "not written");
    EXPECT_THAT(m_file.m_lines, ElementsAre(m_prefix + "OK (again)"));
}

TEST_F(EventLogTest, WindowOffKeepsTheWindowAndTheTransientFlag)
{
    Log(0, "old");
    m_bWindow = false;
    // A transient line logged with the window off sets no pending flag, so a later line replaces
    // nothing in the window.
    Log(-1, "transient");
    Log(1, "to file");
    EXPECT_THAT(Texts(), ElementsAre("old"));
    EXPECT_FALSE(m_log.IsTransientPending());
    EXPECT_EQ(m_file.m_lines.size(), 1u);
}

TEST_F(EventLogTest, EmptyMessageProducesNothing)
{
    Log(-1, "transient");
    // An empty text does nothing at all: the transient line stays and remains pending.
    Log(1, "");
    EXPECT_THAT(Texts(), ElementsAre("transient"));
    EXPECT_TRUE(m_log.IsTransientPending());
    EXPECT_TRUE(m_file.m_lines.empty());
}

// The nested call's echo comes first and the outer one after it, yet in the window the outer line
// comes first. So the view takes a line before the file write, and the echo follows the write.
TEST_F(EventLogTest, LineLoggedWhileAnotherIsWrittenLeavesBothIntact)
{
    // As the log file does when writing fails: it switches itself off and says so.
    std::vector<std::string> echoed;
    m_log.m_fnEcho = [&](int, std::string_view text, const std::string& line) {
        echoed.push_back(std::string(text) + " | " + line.substr(m_prefix.size()));
    };
    // Clearing the hook first keeps the nested write from running it again.
    m_file.m_fnOnLine = [&] {
        m_file.m_fnOnLine = nullptr;
        m_file.m_bEnabled = false;
        m_log.LogEvent(0, "%1 disabled", {"File logging"}, true);
    };
    m_log.LogEvent(1, "%1 - OK (again)", {"host:80"}, true);
    EXPECT_THAT(echoed, ElementsAre("File logging disabled | File logging disabled",
                                    "host:80 - OK (again) | host:80 - OK (again)"));
    EXPECT_THAT(Texts(), ElementsAre("host:80 - OK (again)", "File logging disabled"));
}

TEST_F(EventLogTest, EachLineCarriesTheStampOfItsOwnSecond)
{
    // The line under way keeps its stamp when a line written meanwhile falls in the next
    // second, and the lines after carry the new one.
    m_file.m_fnOnLine = [&] {
        m_file.m_fnOnLine = nullptr;
        m_clock.AdvanceSeconds(1);
        m_log.LogEvent(0, "%1 disabled", {"File logging"}, true);
    };
    Log(0, "first");
    Log(1, "second");
    Log(0, "third");
    m_clock.AdvanceSeconds(60);
    Log(0, "fourth");
    EXPECT_THAT(m_view.Lines(), ElementsAre("2026-12-07 12:00:00: first", "2026-12-07 12:00:00: second",
                                            "2026-12-07 12:00:01: File logging disabled",
                                            "2026-12-07 12:00:01: third", "2026-12-07 12:01:01: fourth"));
    EXPECT_THAT(m_file.m_lines, ElementsAre("2026-12-07 12:00:00: second"));
}

TEST_F(EventLogTest, LinesBeforeTheWindowExistStillReachTheFile)
{
    // With no view attached, level 1 lines still reach the file.
    m_log.m_pView = nullptr;
    Log(1, "early");
    EXPECT_EQ(m_file.m_lines.size(), 1u);
}
}  // namespace
