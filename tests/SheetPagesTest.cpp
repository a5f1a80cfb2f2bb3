// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the monitor property sheet and of the Options sheet without a toolkit:
// per page, a table of accepted and refused inputs and what saving stores.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/DialupState.h"
#include "resources/StringTable.h"
#include "support/MonitorFixture.h"
#include "support/PrefsFolders.h"
#include "ui/AlertsPage.h"
#include "ui/ConnectionPage.h"
#include "ui/EmailPage.h"
#include "ui/GeneralPage.h"
#include "ui/LogPage.h"
#include "ui/MaintenancePage.h"
#include "ui/ServerPage.h"

namespace {
class SheetPagesTest : public MonitorFixture {};

// Every case gets a new monitor and sets or clears OPT_GLOBAL_ALERTS before the page is built.
// Save must write into the global server when global, otherwise into the monitor. The global sound
// flags start at 0x7, so an exact store is required rather than an OR.
TEST_F(SheetPagesTest, AlertsPageStoresExactFlagsIntoTheObjectShown)
{
    struct Case {
        const char* what;
        bool bGlobalBefore;
        void (*change)(CAlertsPage&);
        bool bOnGlobal;  // where the values are expected
        std::uint32_t dwSound, dwBatch, dwServerBits;
        // How often Save asks to stop playback: 0 only when an enabled repeating sound must keep
        // going.
        int nStops;
    };
    const Case cases[] = {
        {"local: everything off", false, [](CAlertsPage& p) {
             p.m_bMessageBox = false;
         }, false, 0, 0, 0, 1},
        {"local: looping sound keeps playing", false, [](CAlertsPage& p) {
             p.m_bPlaySound = p.m_bSoundRepeat = true;
             p.m_bShowWindow = p.m_bMailOnBegin = true;
         }, false, SOUND_ENABLED | SOUND_REPEAT, 0, SRV_SHOW_WINDOW | SRV_MESSAGE_BOX | SRV_MAIL_ON_BEGIN, 0},
        {"global: repeated open, mail at the end", true, [](CAlertsPage& p) {
             p.m_bOpenFile = p.m_bFileRepeat = p.m_bMailOnEnd = true;
         }, true, 0, BATCH_ENABLED | BATCH_REPEAT, SRV_MESSAGE_BOX | SRV_MAIL_ON_END, 1},
        {"repeat without enabling stops the sound", false, [](CAlertsPage& p) {
             p.m_bSoundRepeat = true;
         }, false, SOUND_REPEAT, 0, SRV_MESSAGE_BOX, 1},
    };
    for (const Case& c : cases) {
        CServer& s = AddMonitor("a.test");
        m_prefs.m_dwOptions = c.bGlobalBefore ? (m_prefs.m_dwOptions | OPT_GLOBAL_ALERTS)
                                              : (m_prefs.m_dwOptions & ~OPT_GLOBAL_ALERTS);
        m_prefs.m_globalServer.m_listSounds.GetHead()->m_dwFlags = 0x7;  // other bits go
        CAlertsPage page(m_prefs, s);
        EXPECT_EQ(page.m_bGlobal, c.bGlobalBefore) << c.what;
        EXPECT_TRUE(page.m_bMessageBox) << c.what;  // the default of every monitor
        c.change(page);
        // Reset just before Save so only its stop requests are counted.
        m_services.m_nStops = 0;
        page.Save();
        const CServer& target = c.bOnGlobal ? m_prefs.m_globalServer : s;
        EXPECT_EQ(target.m_listSounds.GetHead()->m_dwFlags, c.dwSound) << c.what;
        EXPECT_EQ(target.m_listBatches.GetHead()->m_dwFlags, c.dwBatch) << c.what;
        // SRV_ENABLED and SRV_PING are masked out because this page does not set them.
        EXPECT_EQ(target.m_dwFlags & ~(SRV_ENABLED | SRV_PING), c.dwServerBits) << c.what;
        EXPECT_EQ(m_services.m_nStops, c.nStops) << c.what;
    }
}

// BeginSwitch first stores the page into the object it was showing, the monitor, and sets the
// option. ShowChosenSettings then reloads from the global server. Without the first step
// "/local.wav" would be lost.
TEST_F(SheetPagesTest, AlertsPageSwitchStoresIntoTheOldObjectThenShowsTheOther)
{
    CServer& s = AddMonitor("a.test");
    m_prefs.m_dwOptions &= ~OPT_GLOBAL_ALERTS;
    m_prefs.m_globalServer.m_listSounds.GetHead()->m_strFile = "/global.wav";
    CAlertsPage page(m_prefs, s);
    page.m_strSoundFile = "/local.wav";
    page.BeginSwitch(true);
    EXPECT_NE(m_prefs.m_dwOptions & OPT_GLOBAL_ALERTS, 0u);
    EXPECT_EQ(s.m_listSounds.GetHead()->m_strFile, "/local.wav");
    page.ShowChosenSettings();
    EXPECT_EQ(page.m_strSoundFile, "/global.wav");
    EXPECT_EQ(&page.Shown(), &m_prefs.m_globalServer);
}

// m_bPlaySound is never ticked, yet the test still plays. The page is stored first, keeping "%h"
// unexpanded in the monitor. Only the played path has the host put in, and "loop" follows
// m_bSoundRepeat.
TEST_F(SheetPagesTest, AlertsPageTestsStoreFirstAndIgnoreTheEnabledBoxes)
{
    CServer& s = AddMonitor("web.test");
    m_prefs.m_dwOptions &= ~OPT_GLOBAL_ALERTS;
    CAlertsPage page(m_prefs, s);
    page.m_strSoundFile = "/sounds/%h.wav";
    page.m_bSoundRepeat = true;
    EXPECT_FALSE(page.TestSound());
    EXPECT_EQ(m_services.m_calls.back(), "play /sounds/web.test.wav loop");
    EXPECT_EQ(s.m_listSounds.GetHead()->m_strFile, "/sounds/%h.wav");

    page.m_strFile = "https://%h/status";
    // The fake services make the next open fail with code 2. TestFile must report it through the
    // callback as "Error #2: ..." ending in a period.
    m_services.m_nOpenError = 2;
    std::string strError = "not called";
    page.TestFile([&](const std::string& e) { strError = e; });
    EXPECT_EQ(m_services.m_calls.back(), "open https://web.test/status");
    EXPECT_EQ(strError.rfind("Error #2: ", 0), 0u) << strError;
    EXPECT_EQ(strError.back(), '.');
}

// The server field takes a host with an optional numeric port, so "a:80" passes here unlike on the
// Server page. A trailing colon, a letter after it, a slash or a control character fail. Line ends
// count as two characters: 253 + "\r\n" is 255 and passes, while 254 + "\r\n" is 256 and fails.
TEST_F(SheetPagesTest, EmailPageRules)
{
    struct Case {
        const char* what;
        void (*change)(CEmailPage&);
        unsigned nControl;  // 0: passes
        const char* message;  // null: message 1187
    };
    const Case cases[] = {
        {"defaults", [](CEmailPage&) {}, 0, ""},
        {"host and port", [](CEmailPage& p) { p.m_strServer = "mail.example.com:587"; }, 0, ""},
        {"host with a colon as on the Server page", [](CEmailPage& p) { p.m_strServer = "a:80"; }, 0, ""},
        {"ends with a colon", [](CEmailPage& p) { p.m_strServer = "mail.example.com:"; }, CEmailPage::IDC_SERVER,
         nullptr},
        {"letter after the colon", [](CEmailPage& p) { p.m_strServer = "mail:25a"; }, CEmailPage::IDC_SERVER, nullptr},
        {"slash", [](CEmailPage& p) { p.m_strServer = "smtp://mail"; }, CEmailPage::IDC_SERVER, nullptr},
        {"control character", [](CEmailPage& p) { p.m_strServer = "mail\x1B]0;x\a"; }, CEmailPage::IDC_SERVER,
         nullptr},
        {"65 in the server", [](CEmailPage& p) { p.m_strServer = std::string(65, 's'); }, CEmailPage::IDC_SERVER,
         "Enter no more than 64 characters."},
        {"65 in From", [](CEmailPage& p) { p.m_strFrom = std::string(65, 'f'); }, CEmailPage::IDC_FROM,
         "Enter no more than 64 characters."},
        {"129 in the subject", [](CEmailPage& p) { p.m_strSubject = std::string(129, 's'); },
         CEmailPage::IDC_SUBJECT, "Enter no more than 128 characters."},
        {"255 with line ends", [](CEmailPage& p) { p.m_strBody = std::string(253, 'b') + "\r\n"; }, 0, ""},
        {"256 with line ends", [](CEmailPage& p) { p.m_strBody = std::string(254, 'b') + "\r\n"; },
         CEmailPage::IDC_BODY, "Enter no more than 255 characters."},
        {"65 in the password", [](CEmailPage& p) { p.m_strPassword = std::string(65, 'p'); },
         CEmailPage::IDC_PASSWORD, "Enter no more than 64 characters."},
    };
    for (const Case& c : cases) {
        CEmailPage page = CEmailPage::FromEmail(m_prefs.m_email);
        c.change(page);
        const auto error = page.Validate();
        EXPECT_EQ(error ? error->nControl : 0u, c.nControl) << c.what;
        if (error) {
            EXPECT_EQ(error->strMessage,
                      c.message ? c.message
                                : "Invalid host. Please enter a domain name or an IP address with an optional port "
                                  "number.\n\nFormat: <server>[:<port number>]\n\nExamples:\n      mail.example.com\n"
                                  "      mail.example.com:25\n     1.2.3.4\n     1.2.3.4:3535")
                << c.what;
        }
    }
}

TEST_F(SheetPagesTest, EmailPageSavesTheAuthenticationBitAndKeepsTheOthers)
{
    // 0x30000 are bits the page does not edit. Save must keep them while it replaces the
    // authentication and security bits.
    m_prefs.m_email.m_dwFlags = 0x30000 | EMAIL_AUTH;
    CEmailPage page = CEmailPage::FromEmail(m_prefs.m_email);
    EXPECT_TRUE(page.IsLoginEnabled());
    page.m_bAuth = false;
    EXPECT_EQ(page.m_eSecurity, EEmailSecurity::kNone);
    page.m_eSecurity = EEmailSecurity::kStartTls;
    page.m_strSubject = "changed";
    // UseDefaults resets the texts, such as the subject set just above, but the unticked auth box
    // and StartTls choice still reach Save.
    page.UseDefaults();
    EXPECT_EQ(page.m_strSubject, "Kestrelon - %h:%p - %S @ %t");
    page.Save(m_prefs.m_email, m_prefs);
    EXPECT_EQ(m_prefs.m_email.m_dwFlags, 0x30000u | EMAIL_STARTTLS);
    EXPECT_EQ(CEmailPage::FromEmail(m_prefs.m_email).m_eSecurity, EEmailSecurity::kStartTls);
    EXPECT_EQ(CEmailPage::BodyForEditor(m_prefs.m_email.m_strBody),
              "Status notification message\nKestrelon monitoring software\nhttps://www.kestrelon.example.org");
    // BodyFromEditor turns a lone "\n" into "\r\n" and leaves an existing "\r\n" untouched.
    EXPECT_EQ(CEmailPage::BodyFromEditor("a\nb\r\nc"), "a\r\nb\r\nc");
}

// The callback that sets the autostart entry runs only when the ticked state differs from the
// existing entry. A nonzero errno becomes the error text; EACCES gives "Error #5: Access is
// denied".
TEST_F(SheetPagesTest, GeneralPageWritesTheAutostartEntryOnlyWhenItDiffers)
{
    struct Case {
        const char* what;
        bool bEntry, bTicked;
        int nErrno;
        const char* call;  // the call made, "" for none
        const char* message;
    };
    const Case cases[] = {
        {"unchanged", true, true, 0, "", nullptr},
        {"ticked", false, true, 0, "on", nullptr},
        {"unticked", true, false, 0, "off", nullptr},
        {"refused", false, true, EACCES, "on", "Error #5: Access is denied"},
    };
    for (const Case& c : cases) {
        CGeneralPage page = CGeneralPage::Load(m_prefs, c.bEntry);
        page.m_bRunAtStartup = c.bTicked;
        page.m_bNotifyHidden = false;
        // The option is set before each Save, so only a successful Save clears it, because the
        // page has m_bNotifyHidden false.
        m_prefs.m_dwOptions |= OPT_NOTIFY_HIDDEN;
        std::string call;
        const auto error = page.Save(m_prefs, c.bEntry, [&](bool bOn) {
            call = bOn ? "on" : "off";
            return c.nErrno;
        });
        EXPECT_EQ(call, c.call) << c.what;
        EXPECT_EQ(error ? error->strMessage : std::string(), c.message ? c.message : "") << c.what;
        // A refusal stores nothing of the page.
        EXPECT_EQ((m_prefs.m_dwOptions & OPT_NOTIFY_HIDDEN) != 0, c.message != nullptr) << c.what;
    }
}

// A pilot needs a host plus either ping or a nonzero port; "80 http" counts by its leading number.
// Any other type is stored without these checks.
TEST_F(SheetPagesTest, ConnectionPageStoresAndRefusesAnIncompletePilot)
{
    CreateFrame();
    struct Case {
        const char* what;
        std::int32_t nType;
        const char* host;
        const char* port;
        bool bPing;
        bool bRefused;
    };
    const Case cases[] = {
        {"permanent", CONN_PERMANENT, "", "", false, false},
        {"pilot without a host", CONN_PILOT, "", "80", false, true},
        {"pilot port 0", CONN_PILOT, "pilot.test", "0", false, true},
        {"pilot by ping", CONN_PILOT, "pilot.test", "", true, false},
        {"pilot with a port", CONN_PILOT, "pilot.test", "80 http", false, false},
        {"dial-up", CONN_DIALUP, "", "", false, false},
    };
    for (const Case& c : cases) {
        // The ping flag is set before Load so the page starts with it.
        m_prefs.m_globalServer.m_dwFlags = c.bPing ? SRV_PING : 0u;
        CConnectionPage page = CConnectionPage::Load(m_prefs);
        page.m_nType = c.nType;
        page.m_strHost = c.host;
        page.m_strPort = c.port;
        EXPECT_EQ(page.IsPilotEnabled(), c.nType == CONN_PILOT) << c.what;
        const auto error = page.Save(m_prefs, m_frame->GetConnectionGate());
        EXPECT_EQ(error.has_value(), c.bRefused) << c.what;
        if (error) {
            EXPECT_EQ(error->nControl, CConnectionPage::IDC_HOST);
            EXPECT_EQ(error->strMessage, "Please specify a valid Internet address for the pilot server.");
        }
        // Stored either way: the values take effect.
        EXPECT_EQ(m_prefs.m_nConnectionType, c.nType) << c.what;
        EXPECT_EQ(m_prefs.m_globalServer.m_strHost, c.host) << c.what;
        EXPECT_EQ(m_prefs.m_globalServer.m_strPort, c.port) << c.what;
    }
}

// Unlike an incomplete pilot, a host with a line break is refused with string 1186 and is not
// stored.
TEST_F(SheetPagesTest, ConnectionPageRefusesAPilotHostWithAControlCharacter)
{
    CreateFrame();
    CConnectionPage page = CConnectionPage::Load(m_prefs);
    page.m_nType = CONN_PILOT;
    page.m_strHost = "pilot.test\r\nforged.example - OK";
    page.m_strPort = "80";
    const auto error = page.Save(m_prefs, m_frame->GetConnectionGate());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->nControl, CConnectionPage::IDC_HOST);
    EXPECT_EQ(error->strMessage, LoadString(1186));
    EXPECT_NE(m_prefs.m_globalServer.m_strHost, page.m_strHost);
}

TEST_F(SheetPagesTest, DialupIsOfferedWithAConnectionSetUpForPppd)
{
    const std::string peers = m_dir.Path() + "/peers";
    std::filesystem::create_directories(peers + "/.hidden-folder");
    // The answer for a missing folder is the baseline, since it may already be true on this
    // machine.
    const bool bInterfaces = HasDialupConnection(m_dir.Path() + "/no-such-folder");
    EXPECT_EQ(HasDialupConnection(peers), bInterfaces);  // only folders: nothing set up
    // One ordinary file in the peers folder is enough to count as a connection set up.
    WriteFile(peers + "/provider", "/dev/modem\n");
    EXPECT_TRUE(HasDialupConnection(peers));
}

TEST_F(SheetPagesTest, LogPageCapacityRulesAndTrimming)
{
    struct Case {
        const char* capacity;
        const char* message;  // null: accepted
    };
    // 0 to 1000 are accepted, with surrounding blanks trimmed. Text, empty, negative or
    // overflowing input gets the positive-integer message; only 1001 gets the range message.
    const Case cases[] = {
        {"0", nullptr},     {"1000", nullptr}, {" 10 ", nullptr},
        {"1001", "Enter an integer between 0 and 1000."}, {"-1", "Enter a positive integer."},
        {"ten", "Enter a positive integer."},              {"", "Enter a positive integer."},
        {"99999999999999999999", "Enter a positive integer."},
    };
    for (const Case& c : cases) {
        CLogPage page = CLogPage::Load(m_prefs);
        page.m_strCapacity = c.capacity;
        const auto error = page.Validate();
        EXPECT_EQ(error ? error->strMessage : "", c.message ? c.message : "") << c.capacity;
        if (error) {
            EXPECT_EQ(error->nControl, CLogPage::IDC_CAPACITY);
        }
    }

    CreateFrame();
    CLogView& view = m_frame->GetLogView();
    view.Clear();
    for (int i = 0; i < 50; ++i)
        view.AppendLine("line " + std::to_string(i));
    CLogPage page = CLogPage::Load(m_prefs);
    page.m_strCapacity = "10";
    page.m_bLogToFile = true;
    page.m_strPath = m_dir.Path() + "/k.log";
    page.Save(m_prefs, &view);
    EXPECT_EQ(view.GetCount(), 10u);
    EXPECT_EQ(view.Lines().front(), "line 40");
    EXPECT_EQ(m_prefs.m_nLogCapacity, 10);
    EXPECT_NE(m_prefs.m_log.m_dwFlags & LOG_TO_FILE, 0u);
    EXPECT_EQ(m_prefs.m_log.m_strPath, m_dir.Path() + "/k.log");
}

TEST_F(SheetPagesTest, MaintenancePageBacksUpAndRestores)
{
    m_prefs.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
    AddMonitor("kept.test");
    CMaintenancePage page;
    // Before any Save the data folder is missing, so Init fails with error #3.
    EXPECT_EQ(page.Init(m_prefs).value_or(""), "Error #3: The system cannot find the path specified");
    m_prefs.Save();  // as the first start does, which makes the data folder
    ASSERT_FALSE(page.Init(m_prefs));
    EXPECT_EQ(page.DataFilePath(), m_dir.Path() + "/data/Olvar Zavodivov/Kestrelon/Kestrelon.dat");
    // With false the folder is only named, not created; with true the program's own subfolders are
    // made and returned with a trailing slash.
    EXPECT_EQ(CMaintenancePage::BackUpFolder(m_prefs, false), m_dir.Path() + "/docs");  // not created
    const std::string folder = CMaintenancePage::BackUpFolder(m_prefs, true);
    EXPECT_EQ(folder, m_dir.Path() + "/docs/Olvar Zavodivov/Kestrelon/");

    const std::string backup = folder + "Kestrelon.dat";
    int nSaves = 0;
    // The comma runs both steps. BackUp calls the save callback once before copying the data file.
    EXPECT_FALSE(page.BackUp(m_prefs, [&] { ++nSaves, m_prefs.Save(); }, backup));
    EXPECT_EQ(nSaves, 1);
    EXPECT_EQ(ReadFile(backup), ReadFile(page.DataFilePath()));
    EXPECT_EQ(page.BackUp(m_prefs, [] {}, m_dir.Path() + "/no/such/folder/x.dat").value_or(""),
              "Error #3: The system cannot find the path specified");

    // Emptying the monitors and saving makes the data file differ from the backup, so the later
    // equality shows Restore copied it back.
    m_prefs.m_listServers.CleanUp();
    m_prefs.Save();
    // A missing source gives error #2 and leaves m_bNoSave unset; only a successful Restore sets
    // it.
    EXPECT_EQ(CMaintenancePage::Restore(m_prefs, m_dir.Path() + "/missing.dat").value_or(""),
              "Error #2: The system cannot find the file specified");
    EXPECT_FALSE(m_prefs.m_bNoSave);
    EXPECT_FALSE(CMaintenancePage::Restore(m_prefs, backup));
    EXPECT_TRUE(m_prefs.m_bNoSave);
    EXPECT_EQ(ReadFile(page.DataFilePath()), ReadFile(backup));

    // UpdaterError appends "\n\nData: " and the program name to the system error text.
    EXPECT_EQ(CMaintenancePage::UpdaterError(ENOENT, "OlvarUpdaterAI.exe"),
              "Error #2: The system cannot find the file specified\n\nData: OlvarUpdaterAI.exe");
}
}  // namespace
