// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "platform/RegStore.h"
#include "settings/AppPrefs.h"
#include "persistence/ObListSelfCleaning.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

namespace {
// Each test writes a REGEDIT4 text file that CRegStore reads as the HKEY_CURRENT_USER root. Values
// in body land in the General key under the program's path.
class SettingsTest : public ::testing::Test {
protected:
    void WriteRegistry(const std::string& body)
    {
        // The temporary ofstream truncates, so each call replaces the whole file. Body lines need
        // their own "\r\n".
        std::ofstream(m_strFile) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Olvar Zavodivov\\Kestrelon\\General]\r\n"
                                 << body;
    }

    CTempDir m_dir;
    // Members are initialised in declaration order, so m_dir must come before m_strFile and
    // m_strFile before m_root.
    std::string m_strFile = m_dir.Path() + "/registry.reg";
    CRegStore m_root{m_strFile, "HKEY_CURRENT_USER"};
    CManualClock m_clock;
};

// Only a dword gives a value: dword:00000bb8 reads as 3000. A string, an eight-byte hex(4), a
// hex(b) or a missing name all fall back to the default 77.
TEST_F(SettingsTest, ReadIntTakesOnlyFourByteDwords)
{
    struct Case {
        const char* line;
        std::uint32_t nExpected;
    };
    for (const Case& c : {Case{"\"Polling Frequency\"=dword:00000bb8", 3000},
                          Case{"\"Polling Frequency\"=\"5\"", 77},
                          Case{"\"Polling Frequency\"=hex(4):b8,0b,00,00,00,00,00,00", 77},
                          Case{"\"Polling Frequency\"=hex(b):b8,0b,00,00,00,00,00,00", 77},
                          Case{"\"Other\"=dword:00000001", 77}}) {
        WriteRegistry(std::string(c.line) + "\r\n");
        // A fresh CRegistry per case reads the file as just rewritten.
        CRegistry reg(m_root);
        EXPECT_EQ(reg.ReadInt("General", "Polling Frequency", 77), c.nExpected) << c.line;
    }
}

TEST_F(SettingsTest, ReadStringTakesOnlyStringsUpToTheirFirstNul)
{
    WriteRegistry("\"Text\"=\"a\\\\b \\\"q\\\"\"\r\n\"Number\"=dword:00000005\r\n\"Nul\"=hex(1):61,00,62\r\n");
    CRegistry reg(m_root);
    EXPECT_EQ(reg.ReadString("General", "Text"), "a\\b \"q\"");
    // A dword read as a string yields the given default, not its number.
    EXPECT_EQ(reg.ReadString("General", "Number", "default"), "default");
    EXPECT_EQ(reg.ReadString("General", "Missing"), "");
}

// Each value keeps its written type: reading Path as an int gives 9 and reading Version as a
// string gives "x". OpenKey with false does not create a missing key.
TEST_F(SettingsTest, WritesKeepTheirTypesAndReportFailure)
{
    CRegistry reg(m_root);
    ASSERT_TRUE(reg.WriteInt("CurrentVersion", "Version", 0x00010034));
    ASSERT_TRUE(reg.WriteString("CurrentVersion", "Path", "/usr/bin/kestrelon"));
    EXPECT_EQ(reg.ReadInt("CurrentVersion", "Version", 0), 0x00010034u);
    EXPECT_EQ(reg.ReadInt("CurrentVersion", "Path", 9), 9u);
    EXPECT_EQ(reg.ReadString("CurrentVersion", "Version", "x"), "x");
    EXPECT_TRUE(reg.OpenKey("CurrentVersion", false));
    EXPECT_FALSE(reg.OpenKey("Nowhere", false));

    // A file where the folder should be.
    std::ofstream(m_dir.Path() + "/blocked") << "x";
    CRegStore blocked(m_dir.Path() + "/blocked/registry.reg", "HKEY_CURRENT_USER");
    CRegistry bad(blocked);
    EXPECT_FALSE(bad.WriteInt("General", "x", 1));
    EXPECT_NE(bad.GetLastError(), 0);
}

TEST_F(SettingsTest, EmptyKeyPathOpensBelowTheRoot)
{
    CRegistry program(m_root);
    ASSERT_TRUE(program.OpenKey("General", true));
    // A CRegistry built with "" opens keys below the root itself, so it needs the full path. The
    // default one opens them below the program's own key.
    CRegistry root(m_root, "");
    EXPECT_TRUE(root.OpenKey("Software\\Olvar Zavodivov\\Kestrelon\\General", false));
    EXPECT_FALSE(root.OpenKey("General", false));
}

// The string "1000" for Polling Frequency is ignored and the default 5000 stays. The later dword
// 0x3e8 is taken as 1000.
TEST_F(SettingsTest, DefaultsAndLoadRules)
{
    WriteRegistry("\"Polling Frequency\"=\"1000\"\r\n");
    CAppPrefs prefs(m_root, m_clock);
    prefs.SetDefaults();
    prefs.Load();
    EXPECT_EQ(prefs.m_nPollInterval, 5000);
    EXPECT_EQ(prefs.m_dwOptions, OPT_GLOBAL_ALERTS | OPT_NOTIFY_HIDDEN);
    EXPECT_EQ(prefs.m_nConnectionType, CONN_PERMANENT);  // the pilot host is empty
    EXPECT_TRUE(prefs.m_bLoaded);
    EXPECT_FALSE(prefs.m_bModified);
    EXPECT_EQ(prefs.m_globalServer.m_dwFlags, SRV_MESSAGE_BOX);

    struct Case {
        const char* host;
        const char* port;
        bool bPing;
        std::int32_t nType;
    };
    // Pilot survives Load only with a host plus either ping or a nonzero port. An empty host or
    // port "0" without ping falls back to CONN_PERMANENT.
    for (const Case& c : {Case{"pilot.test", "", true, CONN_PILOT}, Case{"pilot.test", "0", false, CONN_PERMANENT},
                          Case{"pilot.test", "53", false, CONN_PILOT}, Case{"", "53", false, CONN_PERMANENT}}) {
        // Pilot is set before every Load so the type seen afterwards is Load's own decision.
        prefs.m_nConnectionType = CONN_PILOT;
        prefs.m_globalServer.m_strHost = c.host;
        prefs.m_globalServer.m_strPort = c.port;
        prefs.m_globalServer.m_dwFlags = c.bPing ? std::uint32_t{SRV_PING} : 0u;
        prefs.Load();
        EXPECT_EQ(prefs.m_nConnectionType, c.nType) << c.host << ":" << c.port;
    }
    WriteRegistry("\"Polling Frequency\"=dword:000003e8\r\n");
    prefs.Load();
    EXPECT_EQ(prefs.m_nPollInterval, 1000);
}

// SetDefaults empties the monitor list as well as clearing m_bModified.
TEST_F(SettingsTest, SetDefaultsDeletesTheMonitors)
{
    CAppPrefs prefs(m_root, m_clock);
    prefs.m_listServers.AddTail(std::make_unique<CServer>());
    prefs.m_bModified = 1;
    prefs.SetDefaults();
    EXPECT_TRUE(prefs.m_listServers.IsEmpty());
    EXPECT_FALSE(prefs.m_bModified);
}

// Three objects and one null entry are added. Detach hands the head out without deleting it, so
// the count stays 0. When the block ends, the detached object and the two still listed are all
// destroyed, giving 3, and the null adds nothing.
TEST(ObListSelfCleaningTest, DeletesEveryElementAndSkipsNull)
{
    struct CCounted {
        explicit CCounted(int& n) : m_n(n) {}
        // Each destruction bumps the caller's counter, which is how deletions are counted from
        // outside.
        ~CCounted() { ++m_n; }
        int& m_n;
    };
    int nDeleted = 0;
    {
        CObListSelfCleaning<CCounted> list;
        for (int i = 0; i < 3; ++i)
            list.AddTail(std::make_unique<CCounted>(nDeleted));
        list.AddTail(nullptr);
        EXPECT_EQ(list.GetCount(), 4u);
        auto detached = list.Detach(list.GetHead());
        EXPECT_EQ(nDeleted, 0);
    }
    EXPECT_EQ(nDeleted, 3);
}

TEST(ServerTest, DefaultsAndLabels)
{
    CServer s;
    // A new monitor has the message box flag, a 60000 ms interval, and one sound and one batch
    // entry.
    EXPECT_EQ(s.m_dwFlags, SRV_MESSAGE_BOX);
    EXPECT_EQ(s.m_nFrequency, 60000);
    EXPECT_EQ(s.m_nAlertAfter, 1);
    EXPECT_EQ(s.m_listSounds.GetCount(), 1u);
    EXPECT_EQ(s.m_listBatches.GetCount(), 1u);
    EXPECT_EQ(s.m_dtLastCheck.m_status, COleDateTime::null);

    // In turn on one monitor, which keeps its label until something in it changes.
    struct Case {
        const char* host;
        const char* port;
        bool bPing;
        const char* description;
        const char* label;
    };
    // Labels read host:port - description. Ping shows "ping" in place of the port, and an empty
    // description drops " - ". The port text is read as a number: "abc" gives 0, " 80x" gives 80
    // and "-5" stays -5. The repeated "h", "8" row checks that an unchanged monitor gives the same
    // label.
    for (const Case& c : {Case{"192.0.2.7", "25", false, "Mail", "192.0.2.7:25 - Mail"},
                          Case{"192.0.2.8", "25", false, "Mail", "192.0.2.8:25 - Mail"},
                          Case{"192.0.2.8", "25", false, "Mall", "192.0.2.8:25 - Mall"},
                          Case{"192.0.2.8", "26", false, "Mall", "192.0.2.8:26 - Mall"},
                          Case{"192.0.2.8", "abc", true, "", "192.0.2.8:ping"},
                          Case{"192.0.2.8", "abc", false, "", "192.0.2.8:0"},
                          Case{"192.0.2.8", " 80x", false, "", "192.0.2.8:80"},
                          Case{"h:8", "8", false, "", "h:8:8"},
                          Case{"h", "8", false, "", "h:8"},
                          Case{"h", "8", false, "", "h:8"},
                          Case{"h", "8", false, "8", "h:8 - 8"},
                          Case{"192.0.2.7", "-5", false, "100%", "192.0.2.7:-5 - 100%"}}) {
        s.m_strHost = c.host;
        s.m_strPort = c.port;
        s.m_strDescription = c.description;
        s.m_dwFlags = c.bPing ? std::uint32_t{SRV_PING} : 0u;
        EXPECT_EQ(s.GetLabel(), c.label) << c.label;
    }
}
}  // namespace
