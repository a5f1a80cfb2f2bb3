// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "alerts/Smtp.h"

namespace {
std::string Repeat(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST(SmtpEncoding, Base64WithItsLineRule)
{
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"s3cret pass", "czNjcmV0IHBhc3M="},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
        // Up to 56 bytes: one line however long.
        {std::string(56, 'a'), Repeat("YWFh", 18) + "YWE="},
        // From 57 bytes on, CR LF after every 76 characters, also at the very end.
        {std::string(57, 'b'), Repeat("YmJi", 19) + "\r\n"},
        {std::string(60, 'c'), Repeat("Y2Nj", 19) + "\r\nY2Nj"},
        {std::string(114, 'd'), Repeat(Repeat("ZGRk", 19) + "\r\n", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTP::EncodeBase64(c.in), c.out) << c.in.size() << " bytes";
}
}  // namespace
