// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MonitorList.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/Server.h"
#include "platform/MessageFormat.h"
#include "settings/AppPrefs.h"
#include "ui/MainFrameHost.h"

CMonitorList::CMonitorList(CAppPrefs& prefs, CMainFrameHost& host) : m_prefs(prefs), m_host(host) {}

// Clearing the shared flag first makes any property-sheet completion still pending return without
// touching this list, since each completion holds its own copy of m_pAlive.
CMonitorList::~CMonitorList()
{
    *m_pAlive = false;
    Detach();
}

void CMonitorList::Attach()
{
    // Preferences without stored widths get the six defaults, one per column.
    if (m_prefs.m_arrColumnWidths.empty())
        m_prefs.m_arrColumnWidths.assign(kDefaultWidths.begin(), kDefaultWidths.end());
    if (m_pObserver)
        m_pObserver->OnAboutToReset();
    // With the observer held back, the per-row OnRowChanged of FillMonitorRow and the move calls
    // of Sort stay silent, so the view hears only the OnAboutToReset/OnReset pair around the
    // rebuild.
    CObserver* pObserver = std::exchange(m_pObserver, nullptr);  // one reset, not a call per row
    // One row per monitor in list order (rows with equal sort texts keep that order).
    m_rows.clear();
    for (const auto& p : m_prefs.m_listServers) {
        // Null entries of the monitor list get no row.
        if (!p)
            continue;
        m_rows.emplace_back();
        m_rows.back().pServer = p.get();
        // Resets what the monitor records as shown, so the forced counter cells below start from a
        // known state.
        NewRowShown(*p);
        FillMonitorRow(static_cast<int>(m_rows.size()) - 1, p.get());
    }
    // Each monitor learns its row index before Sort reads and reorders the rows.
    IndexRows();
    Sort(m_prefs.m_nSortColumn);
    ClearSelection();
    // Row 0 is marked directly, after ClearSelection, so only the top row after sorting is
    // selected; FindSelectedRow then caches it.
    if (!m_rows.empty())
        m_rows[0].bSelected = true;
    FindSelectedRow();
    // Registers this list in the preferences; Detach undoes this only while this list is still the
    // registered one.
    m_prefs.m_pListView = this;
    m_pObserver = pObserver;
    if (m_pObserver)
        m_pObserver->OnReset();
    SelectionChanged();
}

void CMonitorList::Detach()
{
    if (m_prefs.m_pListView == this)
        m_prefs.m_pListView = nullptr;
}

// Column 0 is the host, 1 the port or "Ping" for a ping monitor, 2 the description, 3 the
// frequency in minutes, 4 and 5 the counters; any other column gives an empty string.
std::string CMonitorList::CellText(const CServer& s, int nColumn)
{
    switch (nColumn) {
    case 0:
        return s.m_strHost;
    case 1:
        return (s.m_dwFlags & SRV_PING) ? "Ping" : s.m_strPort;
    case 2:
        return s.m_strDescription;
    case 3:
        // The frequency is held in milliseconds, so 300000 gives "5".
        return std::to_string(static_cast<std::uint32_t>(s.m_nFrequency) / 60000u);
    case 4: {
        // Zero-padded to four digits: 3 failures of 5 allowed show "0003/0005", followed by the
        // last check time only while the failure count is not 0.
        std::string text = Sprintf("%04d/%04d", s.m_nFailCount, s.m_nAlertAfter);
        if (s.m_nFailCount != 0 && s.m_dtLastCheck.IsValid())
            text += " @ " + s.m_dtLastCheck.Format("%Y-%m-%d %X");
        return text;
    }
    case 5: {
        // Same layout for the two alert counts, with the alert start appended only while the first
        // count is not 0.
        std::string text = Sprintf("%04d/%04d", s.m_nRunAlerts, s.m_nAlerts);
        if (s.m_nRunAlerts != 0 && s.m_dtAlertStart.IsValid())
            text += " @ " + s.m_dtAlertStart.Format("%Y-%m-%d %X");
        return text;
    }
    default:
        return {};
    }
}

// The new row takes the selected row's place and pushes it down, or goes last when nothing is
// selected; with rows 0 to 2 and row 1 selected it becomes row 1 and the old row 1 moves to 2. It
// becomes the only selected row, and its index is returned.
int CMonitorList::InsertMonitorRow(CServer* pServer)
{
    const int nSelected = GetSelectedRow();
    const int nRow = nSelected >= 0 ? nSelected : static_cast<int>(m_rows.size());
    for (CRow& other : m_rows)
        other.bSelected = false;
    CRow row;
    row.pServer = pServer;
    row.bSelected = true;
    NewRowShown(*pServer);
    for (int c = 0; c < kColumns; ++c)
        row.cells[static_cast<std::size_t>(c)] = CellText(*pServer, c);
    // The observer is told before the vector changes, so a view never sees the row count move
    // under it.
    if (m_pObserver)
        m_pObserver->OnRowsAboutToBeInserted(nRow, nRow);
    m_rows.insert(m_rows.begin() + nRow, std::move(row));
    // Rows below the insertion point moved, so every monitor's row index and the cached selection
    // are refreshed.
    IndexRows();
    if (m_pObserver)
        m_pObserver->OnRowsInserted();
    SelectionChanged();
    return nRow;
}

// Rewrites every cell of an existing row, so nRow must lie within m_rows. Columns 0 to 3 are
// formatted directly, and the counter columns are forced so that the monitor's shown counters
// match the new text.
void CMonitorList::FillMonitorRow(int nRow, CServer* pServer)
{
    CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    for (int c = 0; c < 4; ++c)
        row.cells[static_cast<std::size_t>(c)] = CellText(*pServer, c);
    UpdateCounterCell(row, *pServer, 4, true);
    UpdateCounterCell(row, *pServer, 5, true);
    if (m_pObserver)
        m_pObserver->OnRowChanged(nRow, kAllColumns);
}

void CMonitorList::UpdateMonitorRow(CServer* pServer)
{
    // Only the image and the counters change with a result; the list is not re-sorted.
    // A view hears of the cells that changed: most results of a healthy list change none,
    // and those are told from what the monitor keeps, without a look at its row.
    CMonitorShown& shown = pServer->m_shown;
    const int nImage = pServer->GetStatusImage();
    // Fast path: when a monitor has a row and its image and both counters equal what it last
    // showed, there is no row lookup and no observer call; only the alert state is refreshed.
    if (pServer->m_nViewRow >= 0 && nImage == shown.nImage && CountersOf(*pServer, 4) == shown.counters[0] &&
        CountersOf(*pServer, 5) == shown.counters[1]) {
        m_prefs.UpdateAlertState();
        return;
    }
    // The cached row index is tried first and checked against the monitor's address, with a linear
    // search as the fallback.
    const int nRow = FindLiveRow(*pServer);
    if (nRow < 0)
        return;
    CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    // Bit 0 stands for the image, kept in column 0's cell; bits 4 and 5 stand for the counter
    // cells.
    unsigned nChanged = 0;
    if (nImage != shown.nImage) {
        row.nImage = shown.nImage = nImage;
        nChanged |= 1u << 0;
    }
    for (int c : {4, 5})
        if (UpdateCounterCell(row, *pServer, c, false))
            nChanged |= 1u << c;
    if (m_pObserver && nChanged != 0)
        m_pObserver->OnRowChanged(nRow, nChanged);
    m_prefs.UpdateAlertState();
}

void CMonitorList::RefreshEditedRow(CServer* pServer)
{
    // The sheet may have changed the rows meanwhile; find the monitor again.
    const int nRow = FindRow(pServer);
    if (nRow >= 0)
        FillMonitorRow(nRow, pServer);
    // Sorting after the refill lets an edited host or description move the row to its sorted
    // place.
    Sort(m_prefs.m_nSortColumn);
}

bool CMonitorList::Sort(std::int32_t nKey)
{
    // Key 0 and keys beyond plus or minus 6 are rejected; 3 sorts column 2 ascending, and -3 sorts
    // the same column descending.
    if (nKey == 0 || nKey > kColumns || nKey < -kColumns)
        return false;
    const auto nColumn = static_cast<std::size_t>((nKey > 0 ? nKey : -nKey) - 1);
    // Cell texts compared as they stand, so "10" sorts before "5". Rows with equal
    // texts keep no particular order.
    std::vector<int> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& ta = m_rows[static_cast<std::size_t>(a)].cells[nColumn];
        const std::string& tb = m_rows[static_cast<std::size_t>(b)].cells[nColumn];
        return nKey > 0 ? ta < tb : tb < ta;
    });
    if (m_pObserver)
        m_pObserver->OnRowsAboutToBeMoved();
    std::vector<CRow> sorted;
    sorted.reserve(m_rows.size());
    // newRowOf maps each old index to its new one: texts ["b","a"] sorted ascending give order
    // [1,0], and so newRowOf [1,0].
    std::vector<int> newRowOf(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        // Rows are moved out of m_rows, which is replaced whole just after the loop.
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
    }
    m_rows = std::move(sorted);
    IndexRows();
    if (m_pObserver)
        m_pObserver->OnRowsMoved(newRowOf);
    return true;
}

void CMonitorList::OnHeaderClick(int nColumn)
{
    // A click on the column already sorted ascending gives its negative key, and any other state
    // gives the ascending key: with key 3, a click on column 2 gives -3, and a second click gives
    // 3 again.
    const std::int32_t nKey = m_prefs.m_nSortColumn == nColumn + 1 ? -(nColumn + 1) : nColumn + 1;
    // Only a key that Sort accepted is stored and marks the preferences modified.
    if (Sort(nKey)) {
        m_prefs.m_nSortColumn = nKey;
        m_prefs.m_bModified = 1;
    }
}

int CMonitorList::GetSelectedRow() const
{
    return m_nSelectedRow;
}

// Scans from the last row and stops at the first selected one it meets, so with several selected
// rows the highest index wins.
void CMonitorList::FindSelectedRow()
{
    m_nSelectedRow = -1;
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0 && m_nSelectedRow < 0; --i)
        if (m_rows[static_cast<std::size_t>(i)].bSelected)
            m_nSelectedRow = i;
}

void CMonitorList::Select(int nRow)
{
    for (CRow& row : m_rows)
        row.bSelected = false;
    // An out-of-range row, such as the -1 from ClearSelection, leaves every row unselected.
    if (nRow >= 0 && nRow < static_cast<int>(m_rows.size()))
        m_rows[static_cast<std::size_t>(nRow)].bSelected = true;
    FindSelectedRow();
    SelectionChanged();
}

void CMonitorList::ClearSelection()
{
    Select(-1);
}

void CMonitorList::SelectionChanged()
{
    if (m_pObserver)
        m_pObserver->OnSelectionChanged();
    if (m_fnStateChanged)
        m_fnStateChanged();
}

// Indices outside the rows are ignored.
void CMonitorList::ToggleEnabled(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_rows.size()))
        return;
    CServer* pServer = m_rows[static_cast<std::size_t>(nRow)].pServer;
    pServer->m_dwFlags ^= SRV_ENABLED;
    m_prefs.m_bModified = 1;
    // Only bit 0 is told, because column 0's cell holds the enabled box.
    if (m_pObserver)
        m_pObserver->OnRowChanged(nRow, 1u << 0);
    m_prefs.UpdateAlertState();
    Select(nRow);  // tells the main window, whose monitors pane follows
}

CServer* CMonitorList::OnAdd()
{
    // At kMaxMonitors monitors (1000), the command only beeps and returns null.
    if (m_prefs.m_listServers.GetCount() >= kMaxMonitors) {
        m_host.Beep();
        return nullptr;
    }
    CServer* pServer = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
    m_prefs.m_bModified = 1;
    // InsertMonitorRow selects the new row, so OnProperties below opens the sheet for this
    // monitor, on its first page.
    InsertMonitorRow(pServer);
    m_prefs.m_nMonitorPage = 0;
    OnProperties();
    return pServer;
}

void CMonitorList::OnRemove()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    CServer* pServer = m_rows[static_cast<std::size_t>(nRow)].pServer;
    // The observer is told before the erase and again after it, as the begin/end pairing requires.
    if (m_pObserver)
        m_pObserver->OnRowsAboutToBeRemoved(nRow, nRow);
    m_rows.erase(m_rows.begin() + nRow);
    // With its row index cleared, the monitor can no longer take the fast path of
    // UpdateMonitorRow.
    pServer->m_nViewRow = -1;
    IndexRows();
    if (m_pObserver)
        m_pObserver->OnRowsRemoved();
    // The removed row was the selected one, so the selection is cleared and the main window is
    // told.
    ClearSelection();
    m_prefs.m_listServers.Detach(pServer).reset();  // cancels a check in progress
    m_prefs.m_bModified = 1;
    m_prefs.UpdateAlertState();
}

void CMonitorList::OnProperties()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    CServer* pServer = m_rows[static_cast<std::size_t>(nRow)].pServer;
    // The editing flag stays set until the sheet's completion runs for a monitor that is still
    // listed.
    pServer->m_dwFlags |= SRV_EDITING;
    // The completion captures its own copy of the alive flag, so it can still test that flag after
    // this list is destroyed.
    m_host.EditMonitor(*pServer, [this, alive = m_pAlive, pServer](bool bOk) {
        // The rows may have changed while the sheet was open; the monitor is touched
        // only while it is still listed.
        if (!*alive)
            return;
        const int nNow = FindRow(pServer);
        if (nNow < 0)
            return;
        if (bOk) {
            RefreshEditedRow(pServer);
            if (m_fnStateChanged)
                m_fnStateChanged();  // the sheet may have enabled or disabled it
        }
        pServer->m_dwFlags &= ~SRV_EDITING;
    });
}

void CMonitorList::OnCheck()
{
    const int nRow = GetSelectedRow();
    if (nRow >= 0)
        m_rows[static_cast<std::size_t>(nRow)].pServer->Check(m_prefs, true);
}

// The sound is stopped even when no row is selected; only then is the selected monitor reset.
void CMonitorList::OnReset()
{
    if (m_prefs.m_pAlertServices)
        m_prefs.m_pAlertServices->StopSound();
    const int nRow = GetSelectedRow();
    if (nRow >= 0)
        m_rows[static_cast<std::size_t>(nRow)].pServer->Reset(m_prefs, true);
}

// Column 4 reads the failure count, the alert-after value and the last check; any other column
// reads the alert counts and the alert start. The stamp is kept only when the count is not 0 and
// the time is valid, the same condition under which CellText appends it.
CMonitorList::CCounters CMonitorList::CountersOf(const CServer& s, int nColumn)
{
    CCounters counters;
    const COleDateTime* pStamp = nullptr;
    if (nColumn == 4) {
        counters.nCount = s.m_nFailCount;
        counters.nOf = s.m_nAlertAfter;
        pStamp = &s.m_dtLastCheck;
    } else {
        counters.nCount = s.m_nRunAlerts;
        counters.nOf = s.m_nAlerts;
        pStamp = &s.m_dtAlertStart;
    }
    counters.bStamped = counters.nCount != 0 && pStamp->IsValid();
    if (counters.bStamped)
        counters.dtStamp = pStamp->m_dt;
    return counters;
}

bool CMonitorList::UpdateCounterCell(CRow& row, CServer& server, int nColumn, bool bForce)
{
    // Column 4 maps to counters[0] and column 5 to counters[1].
    CCounters& shown = server.m_shown.counters[static_cast<std::size_t>(nColumn - 4)];
    const CCounters now = CountersOf(server, nColumn);
    // bForce rewrites the cell even when the values match, as a freshly filled row needs.
    if (!bForce && now == shown)
        return false;
    shown = now;
    row.cells[static_cast<std::size_t>(nColumn)] = CellText(server, nColumn);
    return true;
}

void CMonitorList::NewRowShown(CServer& server)
{
    server.m_shown = CMonitorShown();
}

int CMonitorList::FindRow(const CServer* pServer) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].pServer == pServer)
            return static_cast<int>(i);
    return -1;
}

int CMonitorList::FindLiveRow(const CServer& server) const
{
    // A monitor without a row holds -1, which the cast turns into the largest size_t, so the
    // bounds check fails and the search runs.
    const std::size_t nRow = static_cast<std::size_t>(server.m_nViewRow);
    if (nRow < m_rows.size() && m_rows[nRow].pServer == &server)
        return static_cast<int>(nRow);
    return FindRow(&server);  // not in this list, or shown in another one as well
}

void CMonitorList::IndexRows()
{
    // Runs after every insert, removal and sort, so m_nViewRow stays the monitor's current index
    // in this list.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].pServer->m_nViewRow = static_cast<int>(i);
    FindSelectedRow();
}
