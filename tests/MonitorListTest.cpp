// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/MonitorFixture.h"
#include "ui/Commands.h"

using ::testing::ElementsAre;

namespace {
// Records the list's notifications as a Qt model would forward them.
class CRecordingObserver final : public CMonitorList::CObserver {
public:
    // Each notification is recorded as text so that whole sequences can be compared with
    // ElementsAre.
    void OnAboutToReset() override { m_calls.push_back("about to reset"); }
    void OnReset() override { m_calls.push_back("reset"); }
    void OnRowsAboutToBeInserted(int nFirst, int nLast) override
    {
        m_calls.push_back("about to insert " + std::to_string(nFirst) + "-" + std::to_string(nLast));
    }
    void OnRowsInserted() override { m_calls.push_back("inserted"); }
    void OnRowsAboutToBeRemoved(int nFirst, int nLast) override
    {
        m_calls.push_back("about to remove " + std::to_string(nFirst) + "-" + std::to_string(nLast));
    }
    void OnRowsRemoved() override { m_calls.push_back("removed"); }
    void OnRowsAboutToBeMoved() override { m_calls.push_back("about to move"); }
    // One number is written per row. The move is told even when sorting leaves the order as it was
    // ("moved 0 1 2"), and reversing three rows gives "moved 2 1 0".
    void OnRowsMoved(const std::vector<int>& newRowOf) override
    {
        std::string text = "moved";
        for (int n : newRowOf)
            text += " " + std::to_string(n);
        m_calls.push_back(text);
    }
    // nColumns is a bit mask of cells. By the cases below, 17 is the image and the failures cell,
    // 49 adds the alerts cell, and 63 covers all six cells.
    void OnRowChanged(int nRow, unsigned nColumns) override
    {
        m_calls.push_back("changed " + std::to_string(nRow) + " cells " + std::to_string(nColumns));
    }
    void OnSelectionChanged() override { m_calls.push_back("selection"); }
    std::vector<std::string> m_calls;
};

class MonitorListTest : public MonitorFixture {
protected:
    // Valid only after CreateFrame, since the list belongs to the frame.
    CMonitorList& List() { return m_frame->GetMonitorList(); }
    // Cell texts of one column, in the order the rows are shown.
    std::vector<std::string> Column(int nColumn)
    {
        std::vector<std::string> out;
        for (const auto& row : List().Rows())
            out.push_back(row.cells[static_cast<std::size_t>(nColumn)]);
        return out;
    }
};

TEST_F(MonitorListTest, CellTextsOfANewAndAFailingMonitor)
{
    CServer fresh;
    EXPECT_EQ(CMonitorList::CellText(fresh, 3), "1");
    EXPECT_EQ(CMonitorList::CellText(fresh, 4), "0000/0001");
    EXPECT_EQ(CMonitorList::CellText(fresh, 5), "0000/0000");
    EXPECT_EQ(CMonitorList::CellText(fresh, 6), "");

    CServer& s = AddMonitor("192.0.2.7", "25", 3);
    s.m_dwFlags |= SRV_PING;
    s.m_strDescription = "Mail";
    CreateFrame();
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 15;
    // Error 10061 counts as a failure, so the count reaches 12, past the threshold of 3; this is
    // why the image is 2.
    for (int i = 0; i < 12; ++i)
        CheckWith(s, 10061);
    s.m_dtLastCheck = COleDateTime::FromTm(tm);
    List().UpdateMonitorRow(&s);
    const auto& row = List().Rows().at(0);
    EXPECT_EQ(row.nImage, 2);
    EXPECT_EQ(row.cells[0], "192.0.2.7");
    EXPECT_EQ(row.cells[1], "Ping");
    EXPECT_EQ(row.cells[2], "Mail");
    EXPECT_EQ(row.cells[4], "0012/0003 @ 2026-12-07 09:15:00");
    EXPECT_EQ(row.cells[5].rfind("0001/0001 @ 2026-12-07 ", 0), 0u);
}

// Image 0 is OK, 1 is failing below the threshold, and 2 is reached at two failures of 2. Reset
// brings the image back to 0.
TEST_F(MonitorListTest, StatusImageFollowsTheMonitor)
{
    CServer& s = AddMonitor("a.test", "80", 2);
    CreateFrame();
    EXPECT_EQ(List().Rows()[0].nImage, 0);
    CheckWith(s, 10061);
    EXPECT_EQ(List().Rows()[0].nImage, 1);
    CheckWith(s, 10061);
    EXPECT_EQ(List().Rows()[0].nImage, 2);
    EXPECT_EQ(List().Rows()[0].cells[4].rfind("0002/0002 @ ", 0), 0u);
    s.Reset(m_prefs, true);
    EXPECT_EQ(List().Rows()[0].nImage, 0);
    // The counter cell follows the count back to 0 and drops its time.
    EXPECT_EQ(List().Rows()[0].cells[4], "0000/0002");
}

// A check that changes nothing shown sends no notification, so three results give three calls.
// Recovery repeats 17 because the alerts cell keeps its value.
TEST_F(MonitorListTest, AResultTellsOnlyTheCellsItChanged)
{
    CServer& s = AddMonitor("a.test", "80", 2);
    CreateFrame();
    CRecordingObserver observer;
    List().SetObserver(&observer);
    CheckWith(s, 0);      // OK again: nothing shown changes
    CheckWith(s, 10061);  // failing: the image and the failures
    CheckWith(s, 10061);  // in alert: the image, the failures and the alerts
    CheckWith(s, 0);      // recovered: the image and the failures back to 0; the alerts stay
    EXPECT_THAT(observer.m_calls, ElementsAre("changed 0 cells 17", "changed 0 cells 49", "changed 0 cells 17"));
    List().SetObserver(nullptr);
}

// Attach rebuilds the rows from a fresh look, so the image shows 0 although the monitor already
// has one failure. The next failure brings it to two of three and the image back to 1.
TEST_F(MonitorListTest, RowsMadeAgainFollowTheNextResult)
{
    // The monitor keeps what its row shows; rows made again start from a fresh look.
    CServer& s = AddMonitor("a.test", "80", 3);
    CreateFrame();
    CheckWith(s, 10061);
    ASSERT_EQ(List().Rows()[0].nImage, 1);
    List().Attach();
    EXPECT_EQ(List().Rows()[0].nImage, 0);
    CheckWith(s, 10061);
    EXPECT_EQ(List().Rows()[0].nImage, 1);
    EXPECT_EQ(List().Rows()[0].cells[4].rfind("0002/0003 @ ", 0), 0u);
}

// m_nSortColumn is the column plus one, and a negative value means descending, so 4 sorts column
// 3. Sorting compares cell text, which puts "10" before "30" before "5". A click on the sorted
// column flips the sign; a click on another column sorts it ascending.
TEST_F(MonitorListTest, SortsByCellTextAndHeaderClicksToggleTheOrder)
{
    for (const char* minutes : {"5", "10", "30"}) {
        CServer& s = AddMonitor(std::string("m") + minutes, "80");
        s.m_nFrequency = std::stoi(minutes) * 60000;
    }
    m_prefs.m_nSortColumn = 4;
    CreateFrame();
    EXPECT_THAT(Column(3), ElementsAre("10", "30", "5"));

    List().OnHeaderClick(3);
    EXPECT_EQ(m_prefs.m_nSortColumn, -4);
    EXPECT_THAT(Column(3), ElementsAre("5", "30", "10"));
    List().OnHeaderClick(3);
    EXPECT_EQ(m_prefs.m_nSortColumn, 4);
    List().OnHeaderClick(0);
    EXPECT_EQ(m_prefs.m_nSortColumn, 1);
    EXPECT_THAT(Column(0), ElementsAre("m10", "m30", "m5"));
    EXPECT_TRUE(m_prefs.m_bModified);
}

// The new row goes above the selected row 1, holds an empty host and becomes the selection. The
// sheet opens on page 0, and SRV_EDITING is seen while it is open and cleared once it is
// cancelled.
TEST_F(MonitorListTest, AddInsertsAboveTheSelectionAndOpensTheSheet)
{
    AddMonitor("a.test");
    AddMonitor("b.test");
    CreateFrame();
    List().Select(1);
    m_prefs.m_nMonitorPage = 2;
    m_services.m_bEditOk = false;  // the sheet is cancelled: the monitor stays, unsorted
    CServer* pNew = List().OnAdd();
    ASSERT_NE(pNew, nullptr);
    EXPECT_THAT(Column(0), ElementsAre("a.test", "", "b.test"));
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(m_prefs.m_nMonitorPage, 0);
    EXPECT_THAT(m_services.m_calls, ElementsAre("edit"));
    EXPECT_TRUE(m_services.m_bEditingSeen);
    EXPECT_EQ(pNew->m_dwFlags & SRV_EDITING, 0u);
    EXPECT_EQ(m_prefs.m_listServers.GetCount(), 3u);
}

// At kMaxMonitors, OnAdd returns nullptr and only beeps, and the list keeps its count.
TEST_F(MonitorListTest, AddBeyondTheLimitOnlyBeeps)
{
    for (std::size_t i = 0; i < CMonitorList::kMaxMonitors; ++i)
        m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
    CreateFrame();
    EXPECT_EQ(List().OnAdd(), nullptr);
    EXPECT_THAT(m_services.m_calls, ElementsAre("beep"));
    EXPECT_EQ(m_prefs.m_listServers.GetCount(), CMonitorList::kMaxMonitors);
}

// Removing the only failing monitor sets m_bAllOk back to 1. It also leaves no selection, so
// Remove and Check are disabled.
TEST_F(MonitorListTest, RemoveDeletesTheMonitorAndRecomputesTheAlertState)
{
    AddMonitor("ok.test");
    CServer& bad = AddMonitor("bad.test");
    CreateFrame();
    CheckWith(bad, 10061);
    EXPECT_EQ(m_prefs.m_bAllOk, 0);
    List().Select(0);  // sorted by host: bad.test first
    m_frame->OnCommand(ID_REMOVE);
    EXPECT_THAT(Column(0), ElementsAre("ok.test"));
    EXPECT_EQ(m_prefs.m_listServers.GetCount(), 1u);
    EXPECT_EQ(m_prefs.m_bAllOk, 1);
    EXPECT_EQ(List().GetSelectedRow(), -1);
    EXPECT_FALSE(m_frame->IsCommandEnabled(ID_REMOVE));
    EXPECT_FALSE(m_frame->IsCommandEnabled(ID_CHECK));
}

TEST_F(MonitorListTest, EnabledBoxTogglesTheMonitor)
{
    CServer& s = AddMonitor("a.test");
    CreateFrame();
    List().ToggleEnabled(0);
    EXPECT_EQ(s.m_dwFlags & SRV_ENABLED, 0u);
    List().ToggleEnabled(0);
    EXPECT_NE(s.m_dwFlags & SRV_ENABLED, 0u);
}
// Attach is told as a reset followed by a selection. An insert is told with its row range, between
// two selection notices.
TEST_F(MonitorListTest, ChangesAreToldInItemModelPairsWithTheirPositions)
{
    AddMonitor("c.test");
    AddMonitor("a.test");
    CreateFrame();
    CRecordingObserver observer;
    List().SetObserver(&observer);
    List().Attach();
    EXPECT_THAT(observer.m_calls, ElementsAre("about to reset", "reset", "selection"));

    observer.m_calls.clear();
    List().Select(1);  // c.test
    m_services.m_bDefer = true;
    CServer* pNew = List().OnAdd();
    EXPECT_THAT(observer.m_calls, ElementsAre("selection", "about to insert 1-1", "inserted", "selection"));

    // The sheet closes with OK: the row is refilled and the list sorted again by host,
    // the new monitor (no host yet) moving from row 1 to the top.
    observer.m_calls.clear();
    pNew->m_strHost = "b.test";
    // With m_bDefer set, the sheet's answer waits in m_pending; calling it answers OK. The whole
    // row is refilled (63), then the rows are sorted again.
    m_services.m_pending.at(0)();
    EXPECT_THAT(observer.m_calls, ElementsAre("changed 1 cells 63", "about to move", "moved 0 1 2"));
    EXPECT_THAT(Column(0), ElementsAre("a.test", "b.test", "c.test"));

    observer.m_calls.clear();
    List().OnHeaderClick(0);  // descending
    EXPECT_THAT(observer.m_calls, ElementsAre("about to move", "moved 2 1 0"));
    List().Select(2);  // a.test
    observer.m_calls.clear();
    List().OnRemove();
    EXPECT_THAT(observer.m_calls, ElementsAre("about to remove 2-2", "removed", "selection"));
    List().SetObserver(nullptr);
}

// With answers deferred, both sheets stay open at once, and each marks its monitor with
// SRV_EDITING.
TEST_F(MonitorListTest, MonitorStaysInEditingUntilTheSheetAnswers)
{
    CServer& s = AddMonitor("a.test");
    CServer& gone = AddMonitor("b.test");
    CreateFrame();
    m_services.m_bDefer = true;
    List().Select(0);
    m_frame->OnCommand(ID_PROPERTIES);
    List().Select(1);
    m_frame->OnCommand(ID_PROPERTIES);
    ASSERT_EQ(m_services.m_pending.size(), 2u);
    // While a sheet is open its monitor's checks are ignored.
    EXPECT_NE(s.m_dwFlags & SRV_EDITING, 0u);
    // A check on a monitor being edited is ignored, so no status is set.
    s.Check(m_prefs, true);
    EXPECT_EQ(s.m_pStatus, nullptr);

    m_services.m_pending[0]();
    EXPECT_EQ(s.m_dwFlags & SRV_EDITING, 0u);
    // A monitor removed while its sheet was open is not touched when the sheet closes.
    List().Select(1);
    // Rows are sorted by host, so row 1 is b.test.
    EXPECT_EQ(List().Rows()[1].pServer, &gone);
    m_frame->OnCommand(ID_REMOVE);
    // Answering the removed monitor's sheet leaves the list as it is.
    m_services.m_pending[1]();
    EXPECT_THAT(Column(0), ElementsAre("a.test"));
}
}  // namespace
