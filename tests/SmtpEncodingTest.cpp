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

TEST(SmtpEncoding, Base64InOneLine)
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
        // One line however long: a login broken after 76 characters would be two lines
        // to the server.
        {std::string(56, 'a'), Repeat("YWFh", 18) + "YWE="},
        {std::string(57, 'b'), Repeat("YmJi", 19)},
        {std::string(60, 'c'), Repeat("Y2Nj", 20)},
        {std::string(114, 'd'), Repeat("ZGRk", 38)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTP::EncodeBase64(c.in), c.out) << c.in.size() << " bytes";
}
}  // namespace
