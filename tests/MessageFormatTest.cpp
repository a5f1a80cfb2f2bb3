// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageFormat.h"

#include <gtest/gtest.h>

#include "resources/StringTable.h"

namespace {

TEST(MessageFormatTest, FormatInsertsFollowsTheMessageEscapes)
{
    // Each pattern is filled with the same four inserts. The third and fourth look like patterns
    // themselves, so the results show they are copied literally.
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Error #%1: %2.", "Error #one: two."},
        {"100%% sure", "100% sure"},
        {"first%nsecond", "first\r\nsecond"},
        {"tab%tcr%r", "tab\tcr\r"},
        {"%.%!% %q", ".! q"},
        {"[%5] [%99]", "[] []"},              // missing inserts are left out
        {"%3 stays", "%1 stays"},             // an insert is never read as a pattern
        {"%4", "%%"},
        {"%1!s! and %2!d!", "one and two"},   // conversion suffix dropped
        {"%1!unclosed", "one!unclosed"},
        {"%123", "3"},                        // two digits at most
        {"before%0after", "before"},
        {"trailing %", "trailing %"},
        {"", ""},
    };
    // Inserts beyond those given expand to nothing. "%123" reads at most two digits, so it is
    // insert 12 (missing) followed by "3", and "%0" ends the output.
    for (const auto& c : cases)
        EXPECT_EQ(FormatInserts(c.pattern, {"one", "two", "%1", "%%"}), c.expected) << c.pattern;

    // With ten inserts, "%10" reads both digits and picks the tenth, "j", not insert 1 followed by
    // "0".
    EXPECT_EQ(FormatInserts("%10-%1", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), "j-a");
    // String 1106 is the "Error #%1: %2." pattern, so table texts go through the same formatting.
    EXPECT_EQ(FormatInserts(LoadString(1106), {"10061", "Connection refused"}), "Error #10061: Connection refused.");
}

TEST(MessageFormatTest, SprintfFormatsAnyLength)
{
    EXPECT_EQ(Sprintf("%s:%d", "host", 25), "host:25");
    const std::string longText(1000, 'a');
    // A 1000-character argument comes back whole, so the result is not cut to a fixed buffer.
    EXPECT_EQ(Sprintf("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(MessageFormatTest, StringTableFindsTextsWhateverTheirOrder)
{
    // LoadStringLine splits a text into lines. An index past the last line gives "".
    EXPECT_EQ(LoadStringLine(2029, 0), "Started monitoring...");
    EXPECT_EQ(LoadStringLine(2029, 1), "Stopped monitoring...");
    EXPECT_EQ(LoadStringLine(2029, 2), "");
    EXPECT_EQ(LoadStringLine(1106, 0), "Error #%1: %2.");
    EXPECT_EQ(LoadStringLine(1180, 2), "Do you want to go there now?");  // empty lines count

    // Listed after 25300 in the file; escapes are those of C.
    EXPECT_EQ(LoadString(2052).rfind("Status notification message\r\nKestrelon", 0), 0u);
    EXPECT_NE(LoadString(1180).find("Choosing \"No\" will cancel"), std::string::npos);
    EXPECT_TRUE(HasString(25300));

    // An unknown id is not an error: HasString is false and both loaders return "".
    EXPECT_FALSE(HasString(1));
    EXPECT_EQ(LoadString(1), "");
    EXPECT_EQ(LoadStringLine(1, 0), "");
}

}  // namespace
