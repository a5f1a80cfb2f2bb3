// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "alerts/ExecutionFilter.h"
#include "engine/Server.h"
#include "resources/StringTable.h"
#include "support/TimeZone.h"

namespace {
// 2024-03-01 14:05:09 in a zone 5 h 30 min ahead of UTC (08:35:09 UTC).
constexpr std::time_t kAfternoon = 1709282109;
// 2024-02-29 20:00:00 UTC: already 1 March in that zone.
constexpr std::time_t kAcrossMidnight = 1709236800;

// The buffer is zeroed and one byte is held back, so the name stays terminated even if gethostname
// truncates it.
std::string HostName()
{
    char buffer[300] = {};
    gethostname(buffer, sizeof buffer - 1);
    return buffer;
}

std::string LoginName()
{
    // Empty when the user has no passwd entry.
    const passwd* pw = getpwuid(getuid());
    return pw ? pw->pw_name : "";
}

class FieldCodesTest : public ::testing::Test {
protected:
    FieldCodesTest()
    {
        m_server.m_strHost = "192.0.2.7";
        // "25abc" lets the tests tell %P, the port as typed, from %p, the number its leading
        // digits give.
        m_server.m_strPort = "25abc";
        m_server.m_strDescription = "Mail";
    }
    // A fresh filter is built for each call from the server and the time, with the capacity
    // defaulting to 519 and the time to kAfternoon.
    std::string Expand(const std::string& pattern, std::size_t nCapacity = 519, std::time_t t = kAfternoon) const
    {
        return CExecutionFilter(&m_server, t).Expand(pattern, nCapacity);
    }

    // The expected local times are 5 h 30 min ahead of UTC, so this zone must apply while the
    // codes expand.
    CZone m_zone{"IST-05:30"};
    CServer m_server;
};

struct CCodeCase {
    const char* pszPattern;
    const char* pszExpected;
};

class FieldCodeValues : public FieldCodesTest, public ::testing::WithParamInterface<CCodeCase> {};

// A failing monitor that has not yet reached its alert count.
TEST_P(FieldCodeValues, ExpandAgainstTheMonitor)
{
    m_server.m_bOk = 0;
    m_server.m_nFailCount = 1;
    m_server.m_nAlertAfter = 3;  // failing, not yet in alert
    m_server.m_nLastError = 10061;
    EXPECT_EQ(Expand(GetParam().pszPattern), GetParam().pszExpected);
}

// %h is the host, %H the description, %P the port text and %p its number; %e and %E are the last
// error's number and text; %d %t give the local date and time, and %D %T the UTC ones.
INSTANTIATE_TEST_SUITE_P(
    Codes, FieldCodeValues,
    ::testing::Values(CCodeCase{"%h|%H|%P|%p", "192.0.2.7|Mail|25abc|25"}, CCodeCase{"%S %s", "OK 1"},
                      CCodeCase{"%e: %E", "10061: Connection refused"},
                      CCodeCase{"%d %t / %D %T", "03/01/24 14:05:09 / 03/01/24 08:35:09"},
                      CCodeCase{"no codes at all", "no codes at all"},
                      // Stop rules: "%%" is a percent sign; a letter without a code or a
                      // final "%" ends the text.
                      CCodeCase{"100%% %%h", "100% %h"}, CCodeCase{"ends in %", "ends in "},
                      CCodeCase{"%xyz %h", ""}, CCodeCase{"%h %Q %h", "192.0.2.7 "},
                      CCodeCase{"%H%%", "Mail%"}, CCodeCase{"%", ""}));

// %S and %s read "KO 0" only once the fail count reaches m_nAlertAfter; a failure below it, 2 of
// 3, still reads "OK 1".
TEST_F(FieldCodesTest, StatusCodesFollowTheAlertNotTheLastResult)
{
    struct {
        int bOk, nFailCount, nAlertAfter;
        const char* pszExpected;
    } cases[] = {
        {1, 0, 1, "OK 1"},
        {0, 2, 3, "OK 1"},
        {0, 3, 3, "KO 0"},
        {0, 5, 3, "KO 0"},
    };
    for (const auto& c : cases) {
        m_server.m_bOk = c.bOk;
        m_server.m_nFailCount = c.nFailCount;
        m_server.m_nAlertAfter = c.nAlertAfter;
        EXPECT_EQ(Expand("%S %s"), c.pszExpected) << c.nFailCount << "/" << c.nAlertAfter;
    }
}

// An empty or non-numeric port gives 0 for %p. Error 0 gives an empty %E, and an unrecognised
// number gives "Unknown error".
TEST_F(FieldCodesTest, PortNumberAndLastErrorEdgeCases)
{
    struct {
        const char* pszPort;
        int nLastError;
        const char* pszExpected;
    } cases[] = {
        {"", 0, "[]0[]0[]"},
        {"0", 0, "[0]0[]0[]"},
        {"587", 11001, "[587]587[Host not found]11001[]"},
        {"abc", 424242, "[abc]0[Unknown error]424242[]"},
    };
    for (const auto& c : cases) {
        m_server.m_strPort = c.pszPort;
        m_server.m_nLastError = c.nLastError;
        EXPECT_EQ(Expand("[%P]%p[%E]%e[]"), c.pszExpected) << c.pszPort;
    }
}

TEST_F(FieldCodesTest, DateCodesTakeLocalAndUniversalTime)
{
    // 20:00 UTC plus 5 h 30 min is 01:30 the next day, so %d already shows the next day while %D
    // keeps the UTC date.
    EXPECT_EQ(Expand("%d %t|%D %T", 519, kAcrossMidnight), "03/01/24 01:30:00|02/29/24 20:00:00");
}

TEST_F(FieldCodesTest, ComputerAndUserNames)
{
    EXPECT_EQ(Expand("%c|%u"), HostName() + "|" + LoginName());
    EXPECT_FALSE(HostName().empty());
}

TEST_F(FieldCodesTest, DefaultSubject)
{
    m_server.m_strPort = "25";
    // The default subject from the string table expands to the host, the port, the status and the
    // local time.
    EXPECT_EQ(Expand(LoadString(2051)), "Kestrelon - 192.0.2.7:25 - OK @ 14:05:09");
}

// Capacity counts UTF-16 units: é is one unit and the emoji two, so capacity 5 stops before the
// emoji rather than split it. For "x%H%h" in 9: x 1 + "café" 4 + emoji 2 + "!" 1 = 8, which leaves
// room for one h.
TEST_F(FieldCodesTest, ExpansionIsCutAtItsBufferWithoutSplittingACharacter)
{
    m_server.m_strHost = std::string(600, 'h');
    m_server.m_strDescription = "caf\xC3\xA9\xF0\x9F\x98\x80!";  // "café", an emoji (two units), "!"
    struct {
        const char* pszPattern;
        std::size_t nCapacity;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abcdef", 0, ""},
        {"ab%h", 5, "abhhh"},
        {"%h%H", 519, std::string(519, 'h')},
        {"%H", 4, "caf\xC3\xA9"},
        {"%H", 5, "caf\xC3\xA9"},  // the emoji would need units 5 and 6
        {"%H", 6, "caf\xC3\xA9\xF0\x9F\x98\x80"},
        {"%H", 7, "caf\xC3\xA9\xF0\x9F\x98\x80!"},
        {"%%%%", 1, "%"},
        {"x%H%h", 9, "xcaf\xC3\xA9\xF0\x9F\x98\x80!h"},
    };
    for (const auto& c : cases) {
        const std::string out = Expand(c.pszPattern, c.nCapacity);
        EXPECT_EQ(out, c.expected) << c.pszPattern << " in " << c.nCapacity;
        // Every result must fit the capacity measured in UTF-16 units, not in bytes.
        EXPECT_LE(CFieldCodes::Utf16Length(out), c.nCapacity);
    }
}

TEST(FieldCodesLength, CountsUtf16Units)
{
    // One unit per character below U+10000, and two for a four-byte UTF-8 sequence.
    EXPECT_EQ(CFieldCodes::Utf16Length(""), 0u);
    EXPECT_EQ(CFieldCodes::Utf16Length("abc"), 3u);
    EXPECT_EQ(CFieldCodes::Utf16Length("\xC3\xA9\xE2\x82\xAC"), 2u);  // é €
    EXPECT_EQ(CFieldCodes::Utf16Length("\xF0\x9F\x98\x80"), 2u);      // one character, a surrogate pair
}
}  // namespace
