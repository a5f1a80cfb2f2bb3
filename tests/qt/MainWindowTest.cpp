// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform: widgets and actions are found by their
// object names.
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include "qt/AlertWindow.h"
#include "qt/CommandActions.h"
#include "qt/MonitorTableView.h"
#include "qt/QtLoopDriver.h"
#include "qt/TrayIcon.h"
#include "resources/StringTable.h"
#include "ui/Commands.h"
#include "qt/WindowFixture.h"

namespace {
// CheckWith passes this as a failing check result; 0 is passed for a check that succeeds.
constexpr int kConnectionRefused = 10061;

// Separators become "|". The menu can then be compared with a flat list of object names.
QStringList Names(const QMenu* pMenu)
{
    QStringList names;
    for (const QAction* pAction : pMenu->actions())
        names << (pAction->isSeparator() ? QStringLiteral("|") : pAction->objectName());
    return names;
}

// The rows are read in the model's order, so after a sort the list shows the sorted order.
QStringList Column(const QAbstractItemModel& model, int nColumn)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, nColumn).data().toString();
    return texts;
}

// Setting HasCheckIndicator makes the style lay out a check box in column 0. Without it the
// indicator rectangle has nothing to measure, and the click would miss the box.
QPoint CheckBoxCentre(QTableView& view, int nRow)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(view.model()->index(nRow, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void menusToolbarAndAccelerators_data();
    void menusToolbarAndAccelerators();
    void menuOrderToolbarAndTrayMenu();
    void commandEnablingAndPanesFollowTheModel();
    void resultRefreshesOneRowWithoutResort();
    void enabledBoxTogglesTheMonitor();
    void headerClicksSortThreeTimes();
    void ctrlClickDeselectsAndDoubleClickOpensProperties();
    void logWindowKeepsCapacityAndReplacesTransientLine();
    void closeBoxWithoutTrayMinimises();
    void trayClicks();
    void alertWindowReplacedThenClosedByRecovery();
    void pilotQuestionAnsweredThroughTheSeam();
    void monitoringGoesOnWhileAQuestionIsOpen();
    void layoutIsRestoredAndStored();
    void helpAboutAndUpdates();
};

// The menu bar's items: text with mnemonic and shortcut hint, the status-bar prompt, and
// the accelerators that reach the command.
void MainWindowTest::menusToolbarAndAccelerators_data()
{
    // Each row is one menu item, named by its text. It holds the id, the text with its mnemonic
    // and tab-separated shortcut hint, the shortcuts in portable form, and the status-bar prompt.
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("prompt");
    // An empty keys value means the item has no shortcut. Properties has two shortcuts, which
    // listToString joins with "; ".
    const struct {
        unsigned nId;
        const char* pszText;
        const char* pszKeys;
    } rows[] = {
        {26002, "Hid&e Window\tF3", "F3"},
        {2006, "&Start Monitoring\tF4", "F4"},
        {57665, "E&xit\tAlt+F4", ""},
        {2021, "&Add\tIns", "Ins"},
        {2022, "&Remove\tDel", "Del"},
        {2014, "&Check\tF5", "F5"},
        {2020, "Re&set\tF6", "F6"},
        {2001, "Chec&k All\tCtrl+F5", "Ctrl+F5"},
        {2016, "Rese&t All\tCtrl+F6", "Ctrl+F6"},
        {2005, "&Properties...\tAlt+Enter", "Alt+Return; Alt+Enter"},
        {59392, "&Toolbar", ""},
        {59393, "&Status Bar", ""},
        {2027, "&Mute Alert Sound\tEsc", "Esc"},
        {2017, "Clear &Log Window\tShift+Del", "Shift+Del"},
        {2011, "&Options...", ""},
        {57670, "View &Help\tF1", "F1"},
        {26010, "&Check for Updates", ""},
        {57664, "&About Kestrelon...", ""},
    };
    // The prompt is the first line of the string with the same id, so a menu item and its prompt
    // share one id.
    for (const auto& row : rows)
        QTest::newRow(row.pszText) << row.nId << QString::fromUtf8(row.pszText) << QString::fromUtf8(row.pszKeys)
                                   << QString::fromStdString(LoadStringLine(row.nId, 0));
}

void MainWindowTest::menusToolbarAndAccelerators()
{
    QFETCH(unsigned, id);
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QString, prompt);
    CWindowFixture f;
    f.Create();
    // Actions are found by "cmd" followed by the command id, for example "cmd2014" for Check.
    QAction* pAction = f.Action(QStringLiteral("cmd%1").arg(id));
    QVERIFY(pAction);
    QCOMPARE(pAction->text(), text);
    QCOMPARE(QKeySequence::listToString(pAction->shortcuts(), QKeySequence::PortableText), keys);
    QCOMPARE(pAction->statusTip(), prompt);
    // This guards against the comparison above passing on two empty strings when the string table
    // has no entry.
    QVERIFY(!prompt.isEmpty());
}

void MainWindowTest::menuOrderToolbarAndTrayMenu()
{
    CWindowFixture f;
    f.Create();
    QCOMPARE(f.m_pWindow->windowTitle(), QStringLiteral("Kestrelon"));
    QStringList titles;
    for (const QAction* pAction : f.m_pWindow->menuBar()->actions())
        titles << pAction->text();
    // These are the five menu-bar titles, in order, with their mnemonics.
    QCOMPARE(titles, (QStringList{"&Application", "&Monitor", "&View", "&Tools", "&Help"}));
    QCOMPARE(Names(f.Find<QMenu>("menuApplication")), (QStringList{"cmd26002", "|", "cmd2006", "|", "cmd57665"}));
    QCOMPARE(Names(f.Find<QMenu>("menuMonitor")), (QStringList{"cmd2021", "cmd2022", "|", "cmd2014", "cmd2020", "|",
                                                               "cmd2001", "cmd2016", "|", "cmd2005"}));
    QCOMPARE(Names(f.Find<QMenu>("menuView")), (QStringList{"cmd59392", "cmd59393"}));
    QCOMPARE(Names(f.Find<QMenu>("menuTools")), (QStringList{"cmd2027", "|", "cmd2017", "|", "cmd2011"}));
    QCOMPARE(Names(f.Find<QMenu>("menuHelp")), (QStringList{"cmd57670", "|", "cmd26010", "|", "cmd57664"}));

    // Toolbar: buttons and separators, tooltips and prompts from the same strings.
    QStringList buttons;
    // Toolbar actions use the prefix "tool" rather than "cmd". Some ids appear only here, such as
    // 2009 and 2010.
    for (const QAction* pAction : f.Find<QToolBar>("toolBar")->actions())
        buttons << (pAction->isSeparator() ? QStringLiteral("|") : pAction->objectName());
    QCOMPARE(buttons, (QStringList{"tool26002", "|", "tool2010", "tool2009", "|", "tool2021", "tool2022", "tool2005",
                                   "|", "tool2014", "tool2020", "|", "tool2001", "tool2016", "|", "tool2027",
                                   "tool2011"}));
    QCOMPARE(f.Action("tool2005")->toolTip(), QStringLiteral("Edit monitor properties"));
    QCOMPARE(f.Action("tool2022")->statusTip(), QStringLiteral("Deleted the selected server monitor"));
    QVERIFY(!f.Action("tool2005")->icon().isNull());

    // Notification-area menu: texts without shortcut hints, the first one bold.
    QMenu& tray = f.m_pWindow->Actions().TrayMenu();
    QStringList trayTexts;
    for (const QAction* pAction : tray.actions())
        trayTexts << (pAction->isSeparator() ? QStringLiteral("|") : pAction->text());
    // Tray texts carry no tab-separated shortcut hint, and some are worded differently from the
    // menu bar, such as "Check All Servers".
    QCOMPARE(trayTexts, (QStringList{"Hid&e Window", "&Start Monitoring", "Sto&p Alert  Sound", "|",
                                     "Chec&k All Servers", "Rese&t All Monitors", "|", "&Options...", "|", "&Help",
                                     "&About Kestrelon...", "|", "E&xit"}));
    // Only the first tray item is bold; the second is checked to show that the bold does not
    // spread.
    QVERIFY(tray.actions().first()->font().bold());
    QVERIFY(!tray.actions().at(1)->font().bold());
}

void MainWindowTest::commandEnablingAndPanesFollowTheModel()
{
    CWindowFixture f;
    f.Create();
    // Empty list.
    QCOMPARE(f.Pane(ID_PANE_MONITORS), QStringLiteral("0/0"));
    QCOMPARE(f.Pane(ID_PANE_MONITORING), QStringLiteral("Stopped"));
    QCOMPARE(f.Pane(ID_PANE_CONNECTION), QStringLiteral("Inactive"));
    QCOMPARE(f.Pane(ID_PANE_ACTIVITY), QStringLiteral("Idle"));
    for (const char* name : {"cmd2001", "cmd2016", "cmd2022", "cmd2014", "cmd2020", "cmd2005", "tool2001"})
        QVERIFY2(!f.Action(name)->isEnabled(), name);
    QVERIFY(f.Action("cmd2021")->isEnabled());
    QVERIFY(f.Action("tool2009")->isEnabled());
    QVERIFY(!f.Action("tool2010")->isEnabled());
    QCOMPARE(f.Find<QLabel>("pane2042")->toolTip(), QStringLiteral("Monitoring Status"));
    QCOMPARE(f.Find<QLabel>("pane2012")->accessibleName(), QStringLiteral("Enabled/Total Monitors: 0/0"));
    QCOMPARE(f.m_pWindow->statusBar()->currentMessage(), QStringLiteral("Ready"));

    // F4 starts monitoring: panes, menu texts (the hint only in the menu bar), toolbar.
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F4);
    // Panes are not updated by the key press alone. The loop must tick once and the window must
    // refresh before they show "Started".
    f.m_loop.RunNoWait();  // the first tick
    f.m_pWindow->RefreshNow();
    QCOMPARE(f.Pane(ID_PANE_MONITORING), QStringLiteral("Started"));
    QCOMPARE(f.Pane(ID_PANE_CONNECTION), QStringLiteral("Active"));
    QCOMPARE(f.Action("cmd2006")->text(), QStringLiteral("&Stop Monitoring\tF4"));
    QCOMPARE(f.m_pWindow->Actions().TrayAction(ID_START_STOP)->text(), QStringLiteral("&Stop Monitoring"));
    QCOMPARE(f.m_pWindow->Actions().TrayAction(ID_SHOW_HIDE)->text(), QStringLiteral("Hid&e Window"));
    QVERIFY(f.Action("tool2010")->isEnabled());
    QVERIFY(!f.Action("tool2009")->isEnabled());
    QCOMPARE(f.Action("tool26002")->text(), QStringLiteral("Hide window"));

    // A monitor added through the model: its sheet opens on the first page, and the
    // Options stay shut while it is open; Cancel keeps the new monitor. Counts, Check
    // All; the new row is selected.
    f.m_prefs.m_nMonitorPage = 2;
    QVERIFY(f.Action("cmd2011")->isEnabled());
    f.m_pFrame->OnCommand(ID_ADD);
    QPointer<QDialog> pSheet = f.Find<QDialog>("monitorSheet");
    QVERIFY(pSheet && pSheet->isVisible());
    QCOMPARE(pSheet->findChild<QTabWidget*>("pages")->currentIndex(), 0);
    QVERIFY(!f.Action("cmd2011")->isEnabled());
    QVERIFY(!f.m_pWindow->Actions().TrayAction(ID_OPTIONS)->isEnabled());
    // Even when the tray action is triggered directly, no Options sheet may open while a monitor
    // sheet is open.
    f.m_pWindow->Actions().TrayAction(ID_OPTIONS)->trigger();
    QVERIFY(!f.Find<QDialog>("optionsSheet"));
    QTest::mouseClick(pSheet->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // QTRY_VERIFY runs the event loop until the QPointer clears, so the sheet's deletion may
    // happen after the click returns.
    QTRY_VERIFY(!pSheet);
    QVERIFY(f.Action("cmd2011")->isEnabled());
    // A cancelled sheet keeps the new monitor. It is not enabled, so "0/1" means 0 enabled out of
    // 1.
    QCOMPARE(f.Pane(ID_PANE_MONITORS), QStringLiteral("0/1"));
    QVERIFY(f.Action("cmd2001")->isEnabled());
    QVERIFY(f.Action("cmd2022")->isEnabled());
    // Delete removes it without asking (the offscreen platform does not hand the focus
    // back from a closed dialog by itself).
    f.m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.m_pWindow.get()));
    QTest::keyClick(f.m_pWindow->MonitorView(), Qt::Key_Delete);
    QCOMPARE(f.Pane(ID_PANE_MONITORS), QStringLiteral("0/0"));
    QVERIFY(!f.Action("cmd2005")->isEnabled());
}

void MainWindowTest::resultRefreshesOneRowWithoutResort()
{
    CWindowFixture f;
    // The 3 given here shows up later as the second figure of column 4, "0001/0003".
    CServer& b = f.AddMonitor("b.test", "80", 3);
    f.AddMonitor("a.test");
    f.AddMonitor("c.test");
    // The sort column is 1-based and its sign gives the direction, so 1 means column 0, host,
    // ascending.
    f.m_prefs.m_nSortColumn = 1;
    f.Create();
    auto* pView = f.Find<QTableView>("monitorList");
    QAbstractItemModel& model = *pView->model();
    QCOMPARE(Column(model, 0), (QStringList{"a.test", "b.test", "c.test"}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    // Changing the sort column after Create must not reorder rows when a result arrives. A resort
    // would emit layoutChanged or modelReset, which the spies count.
    f.m_prefs.m_nSortColumn = 5;  // the Failures column would move b.test to the end
    f.CheckWith(b, kConnectionRefused);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(layout.count(), 0);
    QVERIFY(changed.count() >= 1);
    // Every dataChanged must cover row 1 alone, that is b.test, the only monitor that was checked.
    for (const auto& args : changed) {
        QCOMPARE(args.at(0).toModelIndex().row(), 1);
        QCOMPARE(args.at(1).toModelIndex().row(), 1);
    }
    QCOMPARE(Column(model, 0), (QStringList{"a.test", "b.test", "c.test"}));
    QVERIFY(model.index(1, 4).data().toString().startsWith(QStringLiteral("0001/0003 @ ")));
    QCOMPARE(model.index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Status: Failing"));
    QCOMPARE(model.index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Status: OK"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Failures"));
}

void MainWindowTest::enabledBoxTogglesTheMonitor()
{
    CWindowFixture f;
    CServer& a = f.AddMonitor("a.test");
    f.AddMonitor("b.test");
    f.Create();
    auto* pView = f.Find<QTableView>("monitorList");
    QCOMPARE(pView->model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, CheckBoxCentre(*pView, 0));
    // Clicking the box clears SRV_ENABLED on the monitor itself and marks the preferences as
    // modified.
    QVERIFY((a.m_dwFlags & SRV_ENABLED) == 0);
    QCOMPARE(pView->model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QVERIFY(f.m_prefs.m_bModified);
    // The monitors pane changes only on refresh. After it, one of the two monitors is enabled,
    // giving "1/2".
    f.m_pWindow->RefreshNow();
    QCOMPARE(f.Pane(ID_PANE_MONITORS), QStringLiteral("1/2"));
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, CheckBoxCentre(*pView, 0));
    QVERIFY((a.m_dwFlags & SRV_ENABLED) != 0);
}

void MainWindowTest::headerClicksSortThreeTimes()
{
    CWindowFixture f;
    f.AddMonitor("b.test", "5");
    f.AddMonitor("a.test", "10");
    f.AddMonitor("c.test", "7");
    // A value of 2 sorts column 1, the port, as text. That gives "10", "5", "7" rather than
    // numeric order.
    f.m_prefs.m_nSortColumn = 2;
    f.Create();
    auto* pView = f.Find<QTableView>("monitorList");
    QHeaderView* pHeader = pView->horizontalHeader();
    QCOMPARE(Column(*pView->model(), 1), (QStringList{"10", "5", "7"}));  // text order
    // The click lands 10 pixels into section 0, the host column. Each click cycles ascending,
    // descending, ascending, stored as 1, -1, 1.
    const auto clickHost = [&] {
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {},
                          QPoint(pHeader->sectionViewportPosition(0) + 10, pHeader->height() / 2));
    };
    clickHost();
    QCOMPARE(f.m_prefs.m_nSortColumn, 1);
    QCOMPARE(Column(*pView->model(), 0), (QStringList{"a.test", "b.test", "c.test"}));
    QCOMPARE(pHeader->sortIndicatorSection(), 0);
    QCOMPARE(pHeader->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHost();
    QCOMPARE(f.m_prefs.m_nSortColumn, -1);
    QCOMPARE(Column(*pView->model(), 0), (QStringList{"c.test", "b.test", "a.test"}));
    QCOMPARE(pHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHost();
    QCOMPARE(f.m_prefs.m_nSortColumn, 1);
    QCOMPARE(Column(*pView->model(), 0), (QStringList{"a.test", "b.test", "c.test"}));
    // The selection stays on its monitor through the sorts.
    QCOMPARE(pView->selectionModel()->selectedRows().size(), 1);
}

void MainWindowTest::ctrlClickDeselectsAndDoubleClickOpensProperties()
{
    CWindowFixture f;
    f.AddMonitor("a.test");
    CServer& b = f.AddMonitor("b.test");
    f.Create();
    auto* pView = f.Find<QTableView>("monitorList");
    const QPoint row1 = pView->visualRect(pView->model()->index(1, 2)).center();
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, row1);
    // The click lands in column 2 of row 1, away from the check box, so it selects the row without
    // toggling the monitor.
    QCOMPARE(f.m_pFrame->GetMonitorList().GetSelectedRow(), 1);
    QVERIFY(f.Action("cmd2014")->isEnabled());
    // A Ctrl-click on the selected row clears the selection, which disables the commands that need
    // a selected monitor.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::ControlModifier, row1);
    QCOMPARE(f.m_pFrame->GetMonitorList().GetSelectedRow(), -1);
    QVERIFY(!f.Action("cmd2014")->isEnabled());
    QVERIFY(!f.Action("cmd2005")->isEnabled());

    // Double click on a row and the menu key: the sheet of the selected monitor, whose
    // OK stores its pages and closes it.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, row1);
    QPointer<QDialog> pSheet = f.Find<QDialog>("monitorSheet");
    QVERIFY(pSheet && pSheet->isVisible());
    QCOMPARE(pSheet->windowModality(), Qt::WindowModal);
    // SRV_EDITING stays set on the monitor while its sheet is open, and OK clears it.
    QVERIFY(b.m_dwFlags & SRV_EDITING);
    QTest::mouseClick(pSheet->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QTRY_VERIFY(!pSheet);
    QVERIFY(!(b.m_dwFlags & SRV_EDITING));
    // The context-menu key on the list opens the selected monitor's sheet instead of a menu, and
    // no prompt appears.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), pView->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pView->viewport(), &menuKey);
    pSheet = f.Find<QDialog>("monitorSheet");
    QVERIFY(pSheet && pSheet->isVisible());
    QVERIFY(f.m_prompts.Texts().empty());

    // The end closes the open sheet while its monitor is still there.
    f.m_pWindow->Shutdown();
    QVERIFY(!pSheet);
    QVERIFY(!(b.m_dwFlags & SRV_EDITING));
    QVERIFY(!f.m_prefs.m_bPropertyPageOpen);
}

void MainWindowTest::logWindowKeepsCapacityAndReplacesTransientLine()
{
    CWindowFixture f;
    f.m_prefs.m_nLogCapacity = 3;
    f.Create();
    auto* pLog = f.Find<QListView>("logView");
    const auto line = [&](int nRow) { return pLog->model()->index(nRow, 0).data().toString(); };
    for (int i = 0; i < 5; ++i)
        f.m_prefs.LogEvent(0, "line " + std::to_string(i));
    QTRY_COMPARE(pLog->selectionModel()->currentIndex().row(), 2);
    QCOMPARE(pLog->model()->rowCount(), 3);
    QVERIFY(line(0).endsWith(QStringLiteral(": line 2")));
    f.m_prefs.LogEvent(-1, "a.test - Checking");
    QTRY_VERIFY(line(2).endsWith(QStringLiteral("Checking")));
    QVERIFY(line(0).endsWith(QStringLiteral(": line 3")));
    f.m_prefs.LogEvent(0, "a.test - OK");
    QTRY_VERIFY(line(2).endsWith(QStringLiteral(": a.test - OK")));
    QCOMPARE(pLog->model()->rowCount(), 3);
    QVERIFY(line(1).endsWith(QStringLiteral(": line 4")));
    // A burst in one go: transient lines replaced, the oldest trimmed; the view sees it
    // as one removal and one insertion.
    QSignalSpy removed(pLog->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(pLog->model(), &QAbstractItemModel::rowsInserted);
    // Each Checking line is replaced by the OK line after it. Only "OK 48", "OK 49" and the last
    // Checking line fit in 3 rows, and they reach the view in one batch.
    for (int i = 0; i < 50; ++i) {
        f.m_prefs.LogEvent(-1, "b.test - Checking");
        f.m_prefs.LogEvent(0, "b.test - OK " + std::to_string(i));
    }
    f.m_prefs.LogEvent(-1, "c.test - Checking");
    QTRY_COMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(pLog->model()->rowCount(), 3);
    QVERIFY(line(0).endsWith(QStringLiteral(": b.test - OK 48")));
    QVERIFY(line(2).endsWith(QStringLiteral(": c.test - Checking")));
    QTRY_COMPARE(pLog->selectionModel()->currentIndex().row(), 2);
    // Clear Log Window, Shift+Del.
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QTRY_COMPARE(pLog->model()->rowCount(), 0);
    // After clearing, the list still uses the application font.
    QCOMPARE(pLog->font(), QApplication::font());
}

void MainWindowTest::closeBoxWithoutTrayMinimises()
{
    // The offscreen platform has no notification area: the close box minimises, the
    // program keeps running and the window stays reachable.
    CWindowFixture f;
    // The window is stored as hidden. It is shown anyway because, with no notification area,
    // hiding would leave it unreachable.
    f.m_prefs.m_bWindowVisible = 0;
    f.Create();
    QVERIFY(!f.m_pWindow->Tray().IsAvailable());
    QVERIFY(f.m_pWindow->isVisible());  // shown though it was stored hidden
    QCOMPARE(f.Action("cmd26002")->text(), QStringLiteral("Hid&e Window\tF3"));
    // close() returns false because the close is refused. The short wait lets the minimise take
    // effect before it is checked.
    QVERIFY(!f.m_pWindow->close());
    QTest::qWait(20);
    QVERIFY(f.m_pWindow->isVisible());
    QVERIFY(f.m_pWindow->isMinimized());
    // F3 hides it as a command; 26000 from a second start shows it again.
    f.m_pWindow->showNormal();
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F3);
    QVERIFY(!f.m_pWindow->isVisible());
    QCOMPARE(f.m_prefs.m_bWindowVisible, 0);
    f.m_pFrame->OnCommand(ID_SHOW_WINDOW);
    QVERIFY(f.m_pWindow->isVisible());
    QCOMPARE(f.m_prefs.m_bWindowVisible, 1);
}

void MainWindowTest::trayClicks()
{
    // The clicks as the notification area reports them (the real ones: tests/x11).
    CWindowFixture f;
    f.Create();
    CTrayIcon& tray = f.m_pWindow->Tray();
    // A Ctrl-click starts monitoring and a Shift-click hides the window. A plain context click
    // opens the tray menu, whose show/hide text now says Show because the window is hidden.
    tray.OnActivated(QSystemTrayIcon::Trigger, Qt::ControlModifier);
    QVERIFY(f.m_prefs.m_dwOptions & OPT_MONITORING);
    tray.OnActivated(QSystemTrayIcon::Trigger, Qt::ShiftModifier);
    QVERIFY(!f.m_pWindow->isVisible());
    QVERIFY(!f.m_pWindow->Actions().TrayMenu().isVisible());
    tray.OnActivated(QSystemTrayIcon::Context, Qt::NoModifier);
    QTRY_VERIFY(f.m_pWindow->Actions().TrayMenu().isVisible());
    QCOMPARE(f.m_pWindow->Actions().TrayAction(ID_SHOW_HIDE)->text(), QStringLiteral("Sho&w Window"));
    f.m_pWindow->Actions().TrayMenu().hide();

    // The alert tip, cut to 127 characters, and back to the description.
    f.m_prefs.m_strStatusTip = "Kestrelon Alert: " + std::string(200, 'x');
    tray.RefreshToolTip();
    QCOMPARE(tray.Icon().toolTip().size(), CTrayIcon::kMaxTip);
    // An empty status tip makes the icon fall back to its fixed two-line description.
    f.m_prefs.m_strStatusTip.clear();
    tray.RefreshToolTip();
    QCOMPARE(tray.Icon().toolTip(), QStringLiteral("Olvar Zavodivov Kestrelon\nInternet services monitor"));
}

void MainWindowTest::alertWindowReplacedThenClosedByRecovery()
{
    CWindowFixture f;
    // Setting SRV_MESSAGE_BOX on the global server makes any monitor's failure open the alert
    // window.
    f.m_prefs.m_globalServer.m_dwFlags |= SRV_MESSAGE_BOX;
    CServer& a = f.AddMonitor("a.test");
    CServer& b = f.AddMonitor("b.test");
    f.Create();
    f.CheckWith(a, kConnectionRefused);
    CAlertWindow& alert = f.m_pWindow->AlertWindow();
    QVERIFY(alert.isVisible());
    QVERIFY(alert.Text().contains(QStringLiteral("a.test:80")));
    f.CheckWith(b, kConnectionRefused);
    QVERIFY(alert.Text().contains(QStringLiteral("b.test:80")));
    // The second failure updates the same window instead of adding another.
    QCOMPARE(f.m_pWindow->findChildren<CAlertWindow*>().size(), 1);
    QCOMPARE(alert.findChild<QPushButton*>("alertClose")->text(), QStringLiteral("&Close"));
    QVERIFY(!alert.findChild<QLabel*>("alertIcon")->pixmap().isNull());
    // The window stays open while any monitor is still failing. It closes only when b recovers as
    // well, and the preferences then record it as closed.
    f.CheckWith(a, 0);
    QVERIFY(alert.isVisible());
    f.CheckWith(b, 0);
    QVERIFY(!alert.isVisible());
    QVERIFY(!f.m_prefs.m_dlgStatus.IsOpen());

    // Closed by the user: the next alert opens it again.
    f.CheckWith(a, kConnectionRefused);
    // Closing by hand also clears the open state in the preferences, so a later failure can show
    // the window again.
    QTest::mouseClick(alert.findChild<QPushButton*>("alertClose"), Qt::LeftButton);
    QVERIFY(!alert.isVisible());
    QVERIFY(!f.m_prefs.m_dlgStatus.IsOpen());
    f.CheckWith(a, 0);
    f.CheckWith(a, kConnectionRefused);
    QVERIFY(alert.isVisible());
}

void MainWindowTest::pilotQuestionAnsweredThroughTheSeam()
{
    CWindowFixture f;
    // The pilot connection type makes F4 ask a question first, instead of starting monitoring.
    f.m_prefs.m_nConnectionType = CONN_PILOT;
    f.Create();
    // The answer is queued before the key press, because the prompt seam reads the queued answer
    // and records the text instead of showing a box.
    f.m_prompts.QueueAnswer(QMessageBox::No);
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F4);
    QCOMPARE(f.m_prompts.Texts().size(), std::size_t{1});
    QCOMPARE(f.m_prompts.Texts()[0], LoadString(1180));
    QVERIFY(!(f.m_prefs.m_dwOptions & OPT_MONITORING));
    // Yes: the Options are opened (later), monitoring still does not start.
    f.m_prompts.QueueAnswer(QMessageBox::Yes);
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F4);
    // With Yes, the Options sheet opens only on the next loop run. While it is open, the Options
    // command stays disabled.
    f.m_loop.RunNoWait();
    QCOMPARE(f.m_prompts.Texts().size(), std::size_t{2});
    QPointer<QDialog> pOptions = f.Find<QDialog>("optionsSheet");
    QVERIFY(pOptions && pOptions->isVisible());
    QVERIFY(!(f.m_prefs.m_dwOptions & OPT_MONITORING));
    QVERIFY(!f.Action("cmd2011")->isEnabled());
    QTest::mouseClick(pOptions->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!pOptions);
    QVERIFY(f.Action("cmd2011")->isEnabled());
}

void MainWindowTest::monitoringGoesOnWhileAQuestionIsOpen()
{
    // A real message box stays open for a while; the loop's timers keep firing meanwhile.
    CWindowFixture f;
    f.m_prefs.m_nConnectionType = CONN_PILOT;
    f.Create();
    // The driver runs the program's loop from Qt's event loop. Its timers then keep firing inside
    // the message box's own loop.
    CQtLoopDriver driver(f.m_loop);
    int nTicks = 0;
    // A 10 ms timer over a 300 ms wait could tick about 30 times. Requiring at least 10 leaves
    // room for a slow machine.
    f.m_loop.SetTimer(77, 10, [&] { ++nTicks; });
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F4);
    auto* pBox = f.Find<QMessageBox>("messageBox");
    QVERIFY(pBox);
    QVERIFY(pBox->isVisible());
    QCOMPARE(pBox->text().toStdString(), LoadString(1180));
    QCOMPARE(pBox->icon(), QMessageBox::Question);
    QTest::qWait(300);
    QVERIFY2(nTicks >= 10, qPrintable(QString::number(nTicks)));
    pBox->button(QMessageBox::No)->click();
    QTest::qWait(10);
    QVERIFY(!(f.m_prefs.m_dwOptions & OPT_MONITORING));
    // The real box is still recorded as one prompt text, and answering No leaves monitoring off.
    QCOMPARE(f.m_prompts.Texts().size(), std::size_t{1});
}

void MainWindowTest::layoutIsRestoredAndStored()
{
    CWindowFixture f;
    f.AddMonitor("a.test");
    // A rectangle on a screen that is gone, columns, a hidden toolbar docked left.
    f.m_prefs.m_rcWindow = {5000, 4000, 5600, 4400};
    f.m_prefs.m_arrColumnWidths = {100, 50, 90, 40, 150, 160};
    f.m_prefs.m_dwToolbarState = 0x00001800;
    f.m_prefs.m_nListPaneHeight = 150;
    f.m_prefs.m_bOnTop = 1;
    f.Create();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(f.m_pWindow->size(), QSize(600, 400));
    // The window keeps its stored size but is moved so that at least 32 pixels of it are on the
    // primary screen.
    QVERIFY(f.m_pWindow->pos().x() <= screen.right() - 32 + 1);
    QVERIFY(f.m_pWindow->pos().y() <= screen.bottom() - 32 + 1);
    QVERIFY(f.m_pWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* pView = f.Find<QTableView>("monitorList");
    QCOMPARE(pView->columnWidth(4), 150);
    QVERIFY(!f.Find<QToolBar>("toolBar")->isVisibleTo(f.m_pWindow.get()));
    QVERIFY(!f.Action("cmd59392")->isChecked());
    QVERIFY(f.Action("cmd59393")->isChecked());

    pView->setColumnWidth(4, 170);
    // The exact value compared below shows that toggling the toolbar changes only its visibility
    // part of the stored state.
    f.m_pWindow->RouteCommand(ID_VIEW_TOOLBAR);
    QCOMPARE(f.m_prefs.m_dwToolbarState, 0x10001800u);
    f.m_pWindow->SaveSettings();
    QCOMPARE(f.m_prefs.m_arrColumnWidths[4], 170u);
    // SaveSettings writes the rectangle back, and its right minus left is still the 600 pixel
    // width.
    QCOMPARE(f.m_prefs.m_rcWindow[2] - f.m_prefs.m_rcWindow[0], 600);

    // Deactivation saves at most every five minutes.
    f.m_prefs.m_bModified = 0;
    f.m_prefs.m_nSortColumn = 3;
    f.m_prefs.m_bModified = 1;
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.m_prefs.m_bModified, 0);
    f.m_prefs.m_bModified = 1;
    f.m_clock.AdvanceTick(299000);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.m_prefs.m_bModified, 1);
    f.m_clock.AdvanceTick(2000);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.m_prefs.m_bModified, 0);
}

void MainWindowTest::helpAboutAndUpdates()
{
    CWindowFixture f;
    f.Create();
    // The help text shows the user guide without the section on building and testing. Its picture
    // must load as a document resource.
    QTest::keyClick(f.m_pWindow.get(), Qt::Key_F1);
    auto* pHelp = f.Find<QTextBrowser>("helpText");
    QVERIFY(pHelp);
    QVERIFY(pHelp->toPlainText().contains(QStringLiteral("Closing the window only hides it")));
    QVERIFY(!pHelp->toPlainText().contains(QStringLiteral("Building and testing")));
    QVERIFY(!pHelp->document()->resource(QTextDocument::ImageResource, QUrl("docs/main-window.png")).isNull());

    f.m_pWindow->RouteCommand(ID_APP_ABOUT);
    auto* pAbout = f.Find<QMessageBox>("aboutBox");
    QVERIFY(pAbout);
    QCOMPARE(pAbout->text(), QStringLiteral("Kestrelon 1.52"));
    QVERIFY(pAbout->informativeText().contains(QStringLiteral("GNU General Public License")));

    // The updater that is not there.
    f.m_pWindow->SetUpdater([] { return 2; });
    f.m_prompts.QueueAnswer(QMessageBox::Ok);
    f.m_pWindow->RouteCommand(ID_CHECK_UPDATES);
    QCOMPARE(f.m_prompts.Texts().back().substr(0, 9), std::string("Error #2:"));
    QVERIFY(f.m_prompts.Texts().back().ends_with("Data: OlvarUpdaterAI.exe"));
}

// QTEST_MAIN builds the application object and runs the private slots in the order they are
// declared. The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
