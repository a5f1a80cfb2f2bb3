// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"
#include "ui/ServerPage.h"

namespace {
// Each case starts from a page with host "mail.example.com" and port "25" and applies one change.
// It then checks which control Validate names first and with what message. For example, "port 0"
// must fail on IDC_PORT even though the host is valid.
TEST(ServerPageTest, RulesInTheOrderOfTheControls)
{
    struct Case {
        const char* what;
        void (*change)(CServerPage&);
        // Control id of the expected error; the "0: passes" cases require Validate to return
        // nothing.
        unsigned nControl;  // 0: passes
        // Exact expected text; nullptr instead expects the long invalid-host message, which is
        // checked only by its prefix.
        const char* message;
    };
    const std::string host64(64, 'h');
    // The length limit counts characters, not bytes. 64 copies of a two-byte UTF-8 letter (128
    // bytes) pass, while 65 ASCII letters fail. A port such as "443 https" passes on its leading
    // number, and with m_bPing set the port text is not checked at all.
    const Case cases[] = {
        {"defaults pass", [](CServerPage&) {}, 0, ""},
        {"colon in host", [](CServerPage& p) { p.m_strHost = "a:80"; }, CServerPage::IDC_HOST, nullptr},
        {"slash in host", [](CServerPage& p) { p.m_strHost = "http://a"; }, CServerPage::IDC_HOST, nullptr},
        {"line break in host", [](CServerPage& p) { p.m_strHost = "a\nforged.example - OK"; }, CServerPage::IDC_HOST,
         nullptr},
        {"escape in host", [](CServerPage& p) { p.m_strHost = "a\x1b]0;title\x07"; }, CServerPage::IDC_HOST, nullptr},
        {"tab in host", [](CServerPage& p) { p.m_strHost = "a\tb"; }, CServerPage::IDC_HOST, nullptr},
        {"C1 control in host", [](CServerPage& p) { p.m_strHost = "a\xc2\x9b" "2J"; }, CServerPage::IDC_HOST, nullptr},
        {"65 characters", [](CServerPage& p) { p.m_strHost = std::string(65, 'h'); }, CServerPage::IDC_HOST,
         "Enter no more than 64 characters."},
        {"64 characters of UTF-8", [](CServerPage& p) { p.m_strHost.clear(); for (int i = 0; i < 64; ++i) p.m_strHost += "\xc3\xa9"; }, 0, ""},
        {"port 0", [](CServerPage& p) { p.m_strPort = "0"; }, CServerPage::IDC_PORT,
         "Enter an integer between 1 and 65535."},
        {"port 65536", [](CServerPage& p) { p.m_strPort = "65536"; }, CServerPage::IDC_PORT,
         "Enter an integer between 1 and 65535."},
        {"port from the list", [](CServerPage& p) { p.m_strPort = "443 https"; }, 0, ""},
        {"port text without a number", [](CServerPage& p) { p.m_strPort = "http"; }, CServerPage::IDC_PORT,
         "Enter an integer between 1 and 65535."},
        {"ping ignores the port", [](CServerPage& p) { p.m_bPing = true; p.m_strPort = "http"; }, 0, ""},
        {"port of 25 characters", [](CServerPage& p) { p.m_strPort = std::string(25, '1'); }, CServerPage::IDC_PORT,
         "Enter no more than 24 characters."},
        {"frequency 0", [](CServerPage& p) { p.m_strFrequency = "0"; }, CServerPage::IDC_FREQUENCY,
         "Enter an integer between 1 and 1440."},
        {"frequency text", [](CServerPage& p) { p.m_strFrequency = "5x"; }, CServerPage::IDC_FREQUENCY,
         "Enter an integer."},
        {"rtt 1001", [](CServerPage& p) { p.m_strRttTimeout = "1001"; }, CServerPage::IDC_RTT_TIMEOUT,
         "Enter an integer between 0 and 1000."},
        {"alert after 257", [](CServerPage& p) { p.m_strAlertAfter = "257"; }, CServerPage::IDC_ALERT_AFTER,
         "Enter an integer between 1 and 256."},
        {"alert after empty", [](CServerPage& p) { p.m_strAlertAfter = ""; }, CServerPage::IDC_ALERT_AFTER,
         "Enter an integer."},
    };
    for (const Case& c : cases) {
        CServerPage page;
        page.m_strHost = "mail.example.com";
        page.m_strPort = "25";
        c.change(page);
        const auto error = page.Validate();
        // With no error the reported control is taken as 0, so passing cases compare 0 with 0.
        EXPECT_EQ(error ? error->nControl : 0u, c.nControl) << c.what;
        if (error && c.message) {
            EXPECT_EQ(error->strMessage, c.message) << c.what;
        } else if (error) {
            // rfind(prefix, 0) == 0 holds only when strMessage starts with the prefix, so the
            // example lines that follow it are left unchecked.
            EXPECT_EQ(error->strMessage.rfind("Invalid host. Please enter a domain name or an IP address.\n\nExamples:\n"
                                              "      ",
                                              0),
                      0u)
                << c.what;
        }
    }
}

class ServerPageSaveTest : public MonitorFixture {};

// The monitor fails one check (10061), so m_nFailCount is 1 before any Save. That lets the test
// see whether Save resets it.
TEST_F(ServerPageSaveTest, SavingStoresMinutesAndResetsOnlyWhenTheTargetChanged)
{
    CServer& s = AddMonitor("a.test", "80", 2);
    CreateFrame();
    CheckWith(s, 10061);
    ASSERT_EQ(s.m_nFailCount, 1);
    TakeLog();

    CServerPage page = CServerPage::FromServer(s);
    // The page shows the interval in minutes; Save multiplies by 60000, so "15" becomes 900000 ms.
    EXPECT_EQ(page.m_strFrequency, "1");
    page.m_strFrequency = "15";
    page.m_strDescription = "Web";
    page.Save(s, m_prefs);
    EXPECT_EQ(s.m_nFrequency, 15 * 60000);
    EXPECT_EQ(s.m_nFailCount, 1);  // only the description and interval changed
    EXPECT_TRUE(TakeLog().empty());

    page.m_strPort = "8080";
    page.Save(s, m_prefs);
    // A port typed as a bare number is stored with one trailing blank: "8080" becomes "8080 ".
    EXPECT_EQ(s.m_strPort, "8080 ");  // typed by hand: one trailing blank
    EXPECT_EQ(s.m_nFailCount, 0);
    // A changed port is a changed target, so Save zeroes the fail count and logs the new label
    // with "Resetting".
    EXPECT_EQ(TakeLog().back().second, "a.test:8080 - Web - Resetting");

    // Reloading makes the page start from the stored "8080 " rather than from its own earlier
    // text.
    page = CServerPage::FromServer(s);
    page.m_strPort = "443 https";
    page.Save(s, m_prefs);
    EXPECT_EQ(s.m_strPort, "443 https");
    page.m_strPort = "25 SMTP";  // a list entry in other capitals
    page.Save(s, m_prefs);
    EXPECT_EQ(s.m_strPort, "25 SMTP");
}
}  // namespace
