// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/MonitorListView.h"

class CAppPrefs;
class CMainFrameHost;
class CServer;

// The monitor list without its toolkit: one row per monitor with its status image,
// enabled box and six cell texts, in display order (the monitors keep their own order).
class CMonitorList final : public CMonitorListView {
public:
    static constexpr int kColumns = 6;
    static constexpr std::size_t kMaxMonitors = 1000;
    static constexpr std::array<std::uint32_t, kColumns> kDefaultWidths{140, 64, 128, 44, 190, 190};
    static constexpr unsigned kAllColumns = (1u << kColumns) - 1;

    // What a counter cell's text is made of: two counts, and the time shown after them
    // (only while the first count is not 0). The monitor keeps what its row shows.
    using CCounters = CMonitorShown::CCounters;

    struct CRow {
        CServer* pServer = nullptr;
        int nImage = 0;  // 0 OK, 1 failing, 2 in alert
        bool bSelected = false;
        std::array<std::string, kColumns> cells;
    };

    // A view of the rows (the Qt table model). Every change is told on the loop thread,
    // in the begin/end pairs of an item model, so each call maps to one call of
    // QAbstractItemModel and a view keeps its selection and scroll position. Between an
    // "about to" call and its partner the rows are in flux: read none.
    class CObserver {
    public:
        virtual ~CObserver() = default;
        // Every row is replaced (the initial update).
        virtual void OnAboutToReset() = 0;
        virtual void OnReset() = 0;
        // Rows nFirst to nLast (inclusive) are inserted or removed.
        virtual void OnRowsAboutToBeInserted(int nFirst, int nLast) = 0;
        virtual void OnRowsInserted() = 0;
        virtual void OnRowsAboutToBeRemoved(int nFirst, int nLast) = 0;
        virtual void OnRowsRemoved() = 0;
        // The rows are re-ordered (sorting): newRowOf[nOld] is where the row that stood
        // at nOld stands now.
        virtual void OnRowsAboutToBeMoved() = 0;
        virtual void OnRowsMoved(const std::vector<int>& newRowOf) = 0;
        // Cells of a row changed: bit c of nColumns for column c, whose cell also
        // holds the image and the enabled box. A result that changes nothing shown is
        // not told at all.
        virtual void OnRowChanged(int nRow, unsigned nColumns) = 0;
        // The selected row changed (GetSelectedRow).
        virtual void OnSelectionChanged() = 0;
    };

    CMonitorList(CAppPrefs& prefs, CMainFrameHost& host);
    ~CMonitorList() override;

    // The initial update: a row per monitor, sorted, row 0 selected; registers with
    // the check cycle.
    void Attach();
    void Detach();

    int InsertMonitorRow(CServer* pServer);
    void UpdateMonitorRow(CServer* pServer) override;
    void FillMonitorRow(int nRow, CServer* pServer);
    // A property sheet stored a monitor's settings: its row is rewritten and the list
    // re-sorted, so the change shows at once.
    void RefreshEditedRow(CServer* pServer);
    static std::string CellText(const CServer& server, int nColumn);

    // Sorts by a key: column + 1, negative for descending. False for a bad key.
    bool Sort(std::int32_t nKey);
    // A click on a column header: the second click on a column reverses the order.
    void OnHeaderClick(int nColumn);

    // The selected row (scanning from the last), or -1.
    int GetSelectedRow() const;
    void Select(int nRow);
    void ClearSelection();
    // A click on a row's enabled box.
    void ToggleEnabled(int nRow);

    // Commands on the list.
    CServer* OnAdd();
    void OnRemove();
    void OnProperties();
    void OnCheck();
    void OnReset();

    const std::vector<CRow>& Rows() const { return m_rows; }
    void SetObserver(CObserver* pObserver) { m_pObserver = pObserver; }
    // The main window's hook: the selection or the enabled monitors changed (and with
    // them the commands and the status panes).
    std::function<void()> m_fnStateChanged;

private:
    // The row of a monitor that may be gone meanwhile (compared by address only), or -1.
    int FindRow(const CServer* pServer) const;
    // The same for a monitor that exists, from the row it was told first.
    int FindLiveRow(const CServer& server) const;
    static CCounters CountersOf(const CServer& server, int nColumn);
    // Formats a counter cell (column 4 or 5) unless its values are the ones it shows;
    // whether it did.
    static bool UpdateCounterCell(CRow& row, CServer& server, int nColumn, bool bForce);
    // A new row shows the status image 0 and counters never formatted.
    static void NewRowShown(CServer& server);
    // Tells each monitor its row again after rows moved (every result looks its row up).
    void IndexRows();
    // Finds the selected row again after rows or their selection changed.
    void FindSelectedRow();
    void SelectionChanged();

    CAppPrefs& m_prefs;
    CMainFrameHost& m_host;
    std::vector<CRow> m_rows;
    // The selected row, kept with the index: the main window asks for it after every
    // burst of results, and scanning a thousand rows each time shows in the tick.
    int m_nSelectedRow = -1;
    CObserver* m_pObserver = nullptr;
    // Completions of the property sheet check it, so none runs after the list is gone.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
