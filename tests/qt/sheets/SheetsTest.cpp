// SPDX-License-Identifier: GPL-3.0-or-later
// The property sheets as a user drives them, on the offscreen platform: widgets found by
// their object names, the prompts answered from queues, the program's loop embedded in
// Qt's as the program runs it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "alerts/SmtpContext.h"
#include "engine/ServerStatus.h"
#include "net/RealSmtpServer.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "platform/RegStore.h"
#include "qt/QtLoopDriver.h"
#include "persistence/KnownFolders.h"
#include "qt/sheets/DialogPrompts.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/Sheets.h"
#include "settings/AppPrefs.h"
#include "support/FakeProbeDriver.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "SheetWorld.h"
#include "ui/MainFrame.h"

namespace {
// Looks a widget up by object name anywhere below the sheet; a missing name stops the whole run
// with qFatal, since every later step would use the null pointer.
template <class T>
T* Find(QWidget* pSheet, const char* pszName)
{
    T* p = pSheet->findChild<T*>(QString::fromLatin1(pszName));
    if (!p)
        qFatal("no widget named %s", pszName);
    return p;
}

// A disabled button fails the test through QVERIFY2 with its name as the message, and the click is
// then not made.
void Click(QWidget* pSheet, const char* pszName)
{
    QAbstractButton* pButton = Find<QAbstractButton>(pSheet, pszName);
    QVERIFY2(pButton->isEnabled(), pszName);
    QTest::mouseClick(pButton, Qt::LeftButton);
}

// Focus and selectAll make the typed keys replace the current text instead of adding to it, and
// typing key by key raises the same edit signals a user's typing does.
void Type(QWidget* pSheet, const char* pszName, const QString& text)
{
    QLineEdit* pEdit = Find<QLineEdit>(pSheet, pszName);
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, text);
}

// Pages are switched by setting the tab index, which is the index the sheets store as their last
// page.
void ShowPage(QWidget* pSheet, int nPage)
{
    Find<QTabWidget>(pSheet, "pages")->setCurrentIndex(nPage);
}

// Returns one row's displayed cells; nRow is not checked, so it must be below the number of rows.
const QStringList kRowCells(const CMonitorList& list, int nRow)
{
    QStringList cells;
    for (const std::string& cell : list.Rows()[static_cast<std::size_t>(nRow)].cells)
        cells << QString::fromStdString(cell);
    return cells;
}
}  // namespace

class SheetsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new world in a temporary folder of its own; the variable is set after the
    // world exists because its path comes from that folder.
    void init()
    {
        m_pWorld = std::make_unique<CWorld>();
        // The autostart entry goes below a configuration folder of the test's own.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_pWorld->m_dir.Path() + "/config"));
    }
    // Parentless top-level widgets, the open sheets, are queued for deletion and the deferred
    // deletes run at once, so the sheets are gone before the world they hold references into is
    // reset.
    void cleanup()
    {
        // The sheets go before the parts they work on.
        for (QWidget* p : QApplication::topLevelWidgets())
            if (!p->parentWidget())
                p->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pWorld.reset();
    }

    // With m_bDefer the list's OnAdd leaves its completion in m_pending; the sheet's close
    // callback passes its result through m_bEditOk and runs that completion, as the main window
    // does.
    void addThenCancelLeavesAMonitorWithDefaults()
    {
        CWorld& w = *m_pWorld;
        w.m_frame.Create();
        // Page 2 is stored first, so the check on page 0 shows that Add ignores the remembered
        // page.
        w.m_prefs.m_nMonitorPage = 2;
        // Add in the list, its sheet opened as the main window does: the list's
        // completion runs when the sheet closes.
        w.m_services.m_bDefer = true;
        CServer* pServer = w.m_frame.GetMonitorList().OnAdd();
        QVERIFY(pServer);
        QCOMPARE(w.m_services.m_pending.size(), std::size_t{1});
        bool bDone = false, bOk = true;
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, *pServer, [&](bool b) {
            bDone = true, bOk = b;
            w.m_services.m_bEditOk = b;
            w.m_services.m_pending[0]();
        });
        QVERIFY(pSheet);
        QCOMPARE(Find<QTabWidget>(pSheet, "pages")->currentIndex(), 0);  // Add opens the first page
        // While the sheet is open the monitor carries the editing flag, the prefs mark a page as
        // open, command 2011 is disabled and a second sheet is refused.
        QVERIFY(pServer->m_dwFlags & SRV_EDITING);
        QVERIFY(w.m_prefs.m_bPropertyPageOpen);
        QVERIFY(!w.m_frame.IsCommandEnabled(2011));
        QVERIFY(!Sheets::OpenOptionsSheet(nullptr, w.m_context));  // never both
        QCOMPARE(Find<QComboBox>(pSheet, "port")->count(), 26);
        QCOMPARE(Find<QSpinBox>(pSheet, "frequency")->maximum(), 1440);
        QCOMPARE(Find<QSpinBox>(pSheet, "alertAfter")->maximum(), 256);
        Type(pSheet, "host", "typed.test");
        // Cancel drops the typed host, but the added monitor stays in the list with its defaults
        // (empty host, frequency 60000) and the open flags are cleared.
        Click(pSheet, "cancelButton");
        QVERIFY(bDone);
        QVERIFY(!bOk);
        QCOMPARE(w.m_prefs.m_listServers.GetCount(), std::size_t{1});
        QCOMPARE(pServer->m_strHost, std::string());
        QCOMPARE(pServer->m_nFrequency, 60000);
        QVERIFY(!(pServer->m_dwFlags & SRV_EDITING));
        QVERIFY(!w.m_prefs.m_bPropertyPageOpen);
    }

    // A host with a port suffix fails the check: OK leaves the sheet open, shows one message and
    // puts the focus back on the host field.
    void invalidHostKeepsTheSheetOpenWithTheFocusOnTheHost()
    {
        CWorld& w = *m_pWorld;
        CServer& s = w.AddMonitor("ok.test", "80");
        w.m_frame.Create();
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        ShowPage(pSheet, 1);
        ShowPage(pSheet, 0);
        Type(pSheet, "host", "bad.test:80");
        // Focus is moved off the host field, so the last focus check shows that the failed OK
        // moved it back.
        Find<QLineEdit>(pSheet, "description")->setFocus();
        Click(pSheet, "okButton");
        QVERIFY(pSheet->isVisible());
        QCOMPARE(w.m_prompts.m_messages.size(), std::size_t{1});
        QVERIFY(w.m_prompts.m_messages[0].startsWith("Invalid host. Please enter a domain name or an IP address.\n"));
        QCOMPARE(pSheet->focusWidget(), Find<QLineEdit>(pSheet, "host"));
        // The stored host is unchanged, since the check failed before anything was written.
        QCOMPARE(s.m_strHost, std::string("ok.test"));
    }

    // Apply writes the sheet into the monitor at once and updates its list row; after an apply
    // Cancel reads Close, since there is no longer an unchanged state to go back to.
    void applyShowsTheChangeAndCancelBecomesClose()
    {
        CWorld& w = *m_pWorld;
        CServer& s = w.AddMonitor("b.test", "80");
        w.AddMonitor("c.test", "80");
        w.m_frame.Create();
        CMonitorList& list = w.m_frame.GetMonitorList();
        list.Select(0);
        // One finished check that failed with 10061 leaves a failure count of 1, the number later
        // used to tell whether an apply reset the monitor.
        s.Check(w.m_prefs, true);
        w.m_probes.Finish(s.m_pStatus, 10061);  // a failure to see whether the monitor is reset
        const int nFailures = s.m_nFailCount;
        QCOMPARE(nFailures, 1);

        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        QAbstractButton* pCancel = Find<QAbstractButton>(pSheet, "cancelButton");
        QCOMPARE(pCancel->text(), QString("Cancel"));
        // Apply stays disabled until something is edited.
        QVERIFY(!Find<QAbstractButton>(pSheet, "applyButton")->isEnabled());
        Type(pSheet, "description", "Web");
        Click(pSheet, "applyButton");
        QCOMPARE(pCancel->text(), QString("&Close"));
        QCOMPARE(kRowCells(list, 0)[2], QString("Web"));
        QCOMPARE(s.m_nFailCount, 1);  // only the description changed

        // A new host resets the counts to 0 and logs a line built as "host:port - description -
        // Resetting"; the list sorts again, so d.test comes after c.test.
        Type(pSheet, "host", "d.test");
        Click(pSheet, "applyButton");
        QCOMPARE(s.m_nFailCount, 0);  // a new host starts afresh
        QVERIFY(w.Logged("d.test:80 - Web - Resetting"));
        // Re-sorted by host: the edited monitor is now last.
        QCOMPARE(kRowCells(list, 1)[0], QString("d.test"));
        // The editing flag outlasts an apply and is cleared only when the sheet closes.
        QVERIFY(s.m_dwFlags & SRV_EDITING);

        // Typed port, stored with its blank; a list entry stored as it stands.
        Find<QComboBox>(pSheet, "port")->setCurrentText("8080");
        // OK applies the pending port change and closes the sheet, clearing the editing flag.
        Click(pSheet, "okButton");
        QVERIFY(!pSheet->isVisible());
        QCOMPARE(s.m_strPort, std::string("8080 "));
        QVERIFY(!(s.m_dwFlags & SRV_EDITING));
    }

    // With the monitor's own alerts shown, choosing Global first applies the whole sheet
    // (description and local sound), then sets the option and reloads the alert page from the
    // global record.
    void localToGlobalAppliesThenShowsTheGlobalSettings()
    {
        CWorld& w = *m_pWorld;
        CServer& s = w.AddMonitor("a.test", "80");
        // A global sound file that differs from the monitor's lets the test see which record the
        // page shows after the switch.
        w.m_prefs.m_dwOptions &= ~OPT_GLOBAL_ALERTS;
        w.m_prefs.m_globalServer.m_listSounds.GetHead()->m_strFile = "/global.wav";
        w.m_frame.Create();
        w.m_prefs.m_nMonitorPage = 1;
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        QCOMPARE(Find<QTabWidget>(pSheet, "pages")->currentIndex(), 1);
        QVERIFY(Find<QRadioButton>(pSheet, "localSettings")->isChecked());
        ShowPage(pSheet, 0);
        Type(pSheet, "description", "Applied too");
        ShowPage(pSheet, 1);
        Type(pSheet, "soundFile", "/local.wav");
        Click(pSheet, "globalSettings");
        QVERIFY(w.m_prefs.m_dwOptions & OPT_GLOBAL_ALERTS);
        QCOMPARE(s.m_listSounds.GetHead()->m_strFile, std::string("/local.wav"));
        QCOMPARE(s.m_strDescription, std::string("Applied too"));  // the sheet was applied
        QCOMPARE(Find<QLineEdit>(pSheet, "soundFile")->text(), QString("/global.wav"));
        QCOMPARE(Find<QAbstractButton>(pSheet, "cancelButton")->text(), QString("&Close"));

        // The sound test plays the shown settings' file, looping when "Repeatedly" is on.
        Find<QCheckBox>(pSheet, "soundRepeat")->click();
        // The test plays the file of the record now shown, the global one, and adds "loop" because
        // Repeatedly was ticked.
        Click(pSheet, "soundTest");
        QCOMPARE(w.m_services.m_calls.back(), std::string("play /global.wav loop"));
        // The file test opens without waiting, and its failure is shown.
        Type(pSheet, "file", "/no/such/file");
        // m_nOpenError makes the recording services report error 2 for the open, which the sheet
        // shows as a message starting "Error #2: ".
        w.m_services.m_nOpenError = 2;
        Click(pSheet, "fileTest");
        QCOMPARE(w.m_services.m_calls.back(), std::string("open /no/such/file"));
        QVERIFY(w.m_prompts.m_messages.back().startsWith("Error #2: "));
    }

    // With no file set, the sound browser starts in the system sounds folder; after a pick it
    // starts in that file's folder; the file browser starts in the documents folder.
    void browseButtonsStartWhereTheFilesAre()
    {
        CWorld& w = *m_pWorld;
        CServer& s = w.AddMonitor("a.test", "80");
        w.m_frame.Create();
        w.m_prefs.m_nMonitorPage = 1;
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        // With m_files empty the queued prompt answers as cancelled, but the request is still
        // recorded, so its folder and filter can be checked.
        Click(pSheet, "soundBrowse");  // cancelled
        const CFileRequest& sound = w.m_prompts.m_requests.back();
        QCOMPARE(sound.strStartFolder, QString("/usr/share/sounds"));
        QCOMPARE(CDialogPrompts::NameFilters(sound.strFilter),
                 QStringList({"Sound files (*.wav *.oga *.ogg)", "All Files (*)"}));
        // The queued path is what the next file prompt returns; picking a file counts as an edit
        // and enables Apply.
        w.m_prompts.m_files.push_back("/media/alarm.oga");
        Click(pSheet, "soundBrowse");
        QCOMPARE(Find<QLineEdit>(pSheet, "soundFile")->text(), QString("/media/alarm.oga"));
        QVERIFY(Find<QAbstractButton>(pSheet, "applyButton")->isEnabled());
        Click(pSheet, "soundBrowse");
        QCOMPARE(w.m_prompts.m_requests.back().strStartFolder, QString("/media"));
        Click(pSheet, "fileBrowse");
        QCOMPARE(w.m_prompts.m_requests.back().strStartFolder, QString::fromStdString(CKnownFolders::DocumentsFolder()));
    }

    // Each kind of sheet stores its page in the prefs when it closes, even on Cancel, and reopens
    // on that page.
    void sheetReopensOnItsLastPage()
    {
        CWorld& w = *m_pWorld;
        CServer& s = w.AddMonitor("a.test", "80");
        w.m_frame.Create();
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        ShowPage(pSheet, 2);
        Click(pSheet, "cancelButton");
        QCOMPARE(w.m_prefs.m_nMonitorPage, 2);
        pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        QCOMPARE(Find<QTabWidget>(pSheet, "pages")->currentIndex(), 2);
        Click(pSheet, "cancelButton");

        QDialog* pOptions = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        ShowPage(pOptions, 3);
        Click(pOptions, "cancelButton");
        QCOMPARE(w.m_prefs.m_nOptionsPage, 3);
        pOptions = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        QCOMPARE(Find<QTabWidget>(pOptions, "pages")->currentIndex(), 3);
    }

    void emailTestSendsThroughTheRealServerAndShowsTheOutcome()
    {
        CWorld& w = *m_pWorld;
        // Port 0 means the local server did not start; its error text becomes the failure message.
        const CRealSmtpServer server(true);
        QVERIFY2(server.Port() != 0, server.Errors().c_str());
        // The port is a list entry, "25 smtp", yet the preview and the subject show only
        // "mail.test:25".
        CServer& s = w.AddMonitor("mail.test", "25 smtp");
        w.m_frame.Create();
        w.m_prefs.m_nMonitorPage = 2;
        QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, w.m_context, s);
        Type(pSheet, "server", QString::fromStdString(server.Server()));
        Type(pSheet, "from", "alerts@kestrelon.test");
        Type(pSheet, "to", "ops@kestrelon.test");
        // The user and password fields are enabled only while the auth box is ticked.
        QVERIFY(!Find<QLineEdit>(pSheet, "user")->isEnabled());
        Click(pSheet, "auth");
        QVERIFY(Find<QLineEdit>(pSheet, "user")->isEnabled());
        Type(pSheet, "user", CRealSmtpServer::kUser);
        Type(pSheet, "password", CRealSmtpServer::kPassword);
        Click(pSheet, "useDefaults");

        // The preview is read-only and starts with the From and To lines, then the subject with
        // host, port and status filled in.
        Click(pSheet, "preview");
        auto* pPreview = Find<QPlainTextEdit>(pSheet, "previewText");
        QVERIFY(pPreview->isReadOnly());
        QVERIFY(pPreview->toPlainText().startsWith("FROM: alerts@kestrelon.test\nTO: ops@kestrelon.test\n"
                                                   "SUBJECT: Kestrelon - mail.test:25 - OK @ "));

        Click(pSheet, "test");
        QLabel* pOutcome = Find<QLabel>(pSheet, "testOutcome");
        // The window stays responsive while the message goes out.
        QTRY_COMPARE_WITH_TIMEOUT(pOutcome->text(), QString("E-mail sent."), 10000);
        QVERIFY(w.Logged("E-mail sent."));
        QVERIFY(server.HasMessages(1));
        const std::string message = server.Message(1);
        // The stored message records the login used, so finding it shows that the send
        // authenticated.
        QVERIFY2(message.find("auth: alert-user") != std::string::npos, message.c_str());
        QVERIFY2(message.find("Subject: Kestrelon - mail.test:25 - OK @ ") != std::string::npos, message.c_str());

        // A refused login is shown the same way.
        Type(pSheet, "password", "wrong");
        // A wrong password gets the server's 535 refusal, shown on the same label after "E-mail
        // error: ".
        Click(pSheet, "test");
        QTRY_VERIFY_WITH_TIMEOUT(pOutcome->text().startsWith("E-mail error: 535"), 10000);
    }

    void loweringTheCapacityTrimsTheLogWindow()
    {
        CWorld& w = *m_pWorld;
        w.m_frame.Create();
        CLogView& view = w.m_frame.GetLogView();
        // The view is cleared so only the 50 test lines count.
        view.Clear();
        for (int i = 0; i < 50; ++i)
            w.m_prefs.LogEvent(0, "line " + std::to_string(i));
        w.m_prefs.m_nOptionsPage = 2;
        QDialog* pSheet = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        QSpinBox* pCapacity = Find<QSpinBox>(pSheet, "capacity");
        QCOMPARE(pCapacity->maximum(), 1000);
        pCapacity->setValue(10);
        Click(pSheet, "applyButton");
        QCOMPARE(view.GetCount(), std::size_t{10});
        QVERIFY(view.Lines().front().find("line 40") != std::string::npos);
        QCOMPARE(w.m_prefs.m_nLogCapacity, 10);

        // "View..." opens the file as last applied (not the path typed since); one that is
        // not there is said so.
        WriteFile(w.m_dir.Path() + "/typed.log", "Kestrelon Log File\r\n");
        Type(pSheet, "logPath", QString::fromStdString(w.m_dir.Path() + "/typed.log"));
        Click(pSheet, "logView");
        QTRY_COMPARE_WITH_TIMEOUT(w.m_prompts.m_messages.size(), std::size_t{1}, 5000);
        QCOMPARE(w.m_prompts.m_messages.back(), QString("The system cannot find the file specified"));
    }

    // Choosing the pilot connection enables its host and port; OK with an empty host shows a
    // message and keeps the sheet open with the focus on the host, although the connection type is
    // already stored.
    void pilotServerWithoutAHostShows1182()
    {
        CWorld& w = *m_pWorld;
        w.m_frame.Create();
        w.m_prefs.m_nOptionsPage = 1;
        QDialog* pSheet = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        QVERIFY(!Find<QLineEdit>(pSheet, "pilotHost")->isEnabled());
        Click(pSheet, "pilot");
        QVERIFY(Find<QLineEdit>(pSheet, "pilotHost")->isEnabled());
        QVERIFY(Find<QComboBox>(pSheet, "pilotPort")->isEnabled());
        QCOMPARE(Find<QComboBox>(pSheet, "pilotPort")->count(), 26);
        Click(pSheet, "okButton");
        QVERIFY(pSheet->isVisible());
        QCOMPARE(w.m_prompts.m_messages.back(),
                 QString("Please specify a valid Internet address for the pilot server."));
        QCOMPARE(pSheet->focusWidget(), Find<QLineEdit>(pSheet, "pilotHost"));
        QCOMPARE(w.m_prefs.m_nConnectionType, CONN_PILOT);  // stored all the same
    }

    // The entry is written below the XDG_CONFIG_HOME set in init, and only on apply; turning
    // notifyHidden back on shows one preview notification at once.
    void generalPageWritesTheAutostartEntryAndReportsAFailure()
    {
        CWorld& w = *m_pWorld;
        w.m_frame.Create();
        const std::string entry = w.m_dir.Path() + "/config/autostart/Kestrelon.desktop";
        QDialog* pSheet = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        Click(pSheet, "runAtStartup");
        Click(pSheet, "notifyHidden");  // off
        QCOMPARE(w.m_nNotifications, 0);
        Click(pSheet, "notifyHidden");  // on again: a preview at once
        QCOMPARE(w.m_nNotifications, 1);
        Click(pSheet, "applyButton");
        QVERIFY(Exists(entry));

        // A file where the autostart folder should be: the entry cannot be written; the
        // error is shown and the sheet stays open.
        std::filesystem::remove(entry);
        std::filesystem::remove(w.m_dir.Path() + "/config/autostart");
        WriteFile(w.m_dir.Path() + "/config/autostart", "");
        Click(pSheet, "runAtStartup");
        Click(pSheet, "runAtStartup");
        Click(pSheet, "okButton");
        QVERIFY(pSheet->isVisible());
        QVERIFY2(w.m_prompts.m_messages.back().startsWith("Error #"),
                 qPrintable(w.m_prompts.m_messages.back()));
    }

    // Back up copies the data file to the path the prompt returns, proposing the program's name
    // and starting in the data folder below the documents folder.
    void backUpThenRestoreBringsTheMonitorsBack()
    {
        CWorld& w = *m_pWorld;
        w.AddMonitor("kept.test", "80");
        w.m_frame.Create();
        w.m_prefs.Save();
        const std::string backup = w.m_dir.Path() + "/copy.dat";
        w.m_prefs.m_nOptionsPage = 3;
        QDialog* pSheet = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        QVERIFY(!Find<QAbstractButton>(pSheet, "openLocation")->isVisible());
        w.m_prompts.m_files.push_back(QString::fromStdString(backup));
        Click(pSheet, "backUp");
        QCOMPARE(w.m_prompts.m_requests.back().strProposed, QString("Kestrelon"));
        QCOMPARE(w.m_prompts.m_requests.back().strStartFolder,
                 QString::fromStdString(w.m_dir.Path() + "/docs/Olvar Zavodivov/Kestrelon/"));
        QVERIFY(Exists(backup));

        // The monitors go and are saved so; then the copy is restored.
        w.m_prefs.m_listServers.CleanUp();
        w.m_prefs.Save();
        w.m_prompts.m_files.push_back(QString::fromStdString(backup));
        // Each restore takes one queued file and one queued answer; false stops at the
        // confirmation, so no exit is asked for.
        w.m_prompts.m_answers.push_back(false);  // Cancel: nothing happens
        Click(pSheet, "restore");
        QCOMPARE(w.m_nExits, 0);
        w.m_prompts.m_files.push_back(QString::fromStdString(backup));
        w.m_prompts.m_answers.push_back(true);
        Click(pSheet, "restore");
        QVERIFY(w.m_prompts.m_messages.back().startsWith("Kestrelon will restore the data file and exit."));
        // A confirmed restore closes the sheet, asks the program to exit and sets m_bNoSave, so
        // quitting does not write over the restored file.
        QCOMPARE(w.m_nExits, 1);
        QVERIFY(!pSheet->isVisible());
        QVERIFY(w.m_prefs.m_bNoSave);

        // The next start reads the restored file.
        CRegStore root(w.m_dir.Path() + "/registry2.reg", "HKEY_CURRENT_USER");
        CAppPrefs next(root, w.m_clock);
        next.m_location.SetKnownFolders(TestFolders(w.m_dir.Path()));
        next.SetDefaults();
        next.LoadDataFile();
        QCOMPARE(next.m_listServers.GetCount(), std::size_t{1});
        QCOMPARE(next.m_listServers.GetHead()->m_strHost, std::string("kept.test"));

        // The updater is not there: said so.
        pSheet = Sheets::OpenOptionsSheet(nullptr, w.m_context);
        Click(pSheet, "checkUpdates");
        QVERIFY2(w.m_prompts.m_messages.back().endsWith("\n\nData: OlvarUpdaterAI.exe"),
                 qPrintable(w.m_prompts.m_messages.back()));
    }

private:
    std::unique_ptr<CWorld> m_pWorld;
};

QTEST_MAIN(SheetsTest)
#include "SheetsTest.moc"
