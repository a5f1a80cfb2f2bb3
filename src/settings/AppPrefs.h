// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "alerts/AlertServices.h"
#include "alerts/DlgStatus.h"
#include "engine/MainFrameLink.h"
#include "engine/MonitorListView.h"
#include "engine/Server.h"
#include "log/EventLog.h"
#include "settings/ObListSelfCleaning.h"
#include "settings/Registry.h"

class CClock;
class CProbeDriver;
class CSocketNotifySink;

enum : std::uint32_t {
    OPT_NOTIFY_HIDDEN = 0x00000040,
    OPT_MONITORING = 0x00010000,
    OPT_GLOBAL_ALERTS = 0x00100000,
};

enum : std::int32_t { CONN_PERMANENT = 0, CONN_DIALUP = 1, CONN_PILOT = 2 };

// The one settings object: preferences, window state, the monitors, the global server
// record, and the run-time state that the check cycle, the scheduler and the windows
// share. It lives for the whole run.
class CAppPrefs : public CRegistry {
public:
    CAppPrefs(CRegStore& userRoot, const CClock& clock);
    ~CAppPrefs() override;

    void SetDefaults() override;
    // Registry values and the checks that follow loading.
    void Load() override;
    void Save() override;

    // Logging and alert decisions after a monitor's result.
    void ProcessResult(CServer* pServer);
    // Recomputes m_bAllOk; when all is OK ends the alert sound, the alert message and
    // the alert tip.
    void UpdateAlertState();
    void ShowAlertMessage(const std::string& text);
    void LogEvent(int nLevel, const std::string& strText);

    // The object whose alert settings apply to a monitor.
    CServer& GetAlertSettings(CServer& monitor);
    // The pilot server (the global record's host, port and detection) cannot be probed.
    bool IsPilotIncomplete() const;
    // The notification tip when nothing is wrong: the file description in two lines.
    static std::string DefaultStatusTip();

    // Stored in the data file.
    std::int32_t m_bOnTop = 0;
    std::array<std::int32_t, 4> m_rcWindow{};
    std::int32_t m_nShowState = 1;
    std::int32_t m_bWindowVisible = 1;
    std::int32_t m_nOptionsPage = 0;
    std::uint32_t m_dwOptions = OPT_GLOBAL_ALERTS | OPT_NOTIFY_HIDDEN;
    std::int32_t m_nConnectionType = CONN_PILOT;
    std::int32_t m_nMonitorPage = 0;
    std::uint32_t m_dwToolbarState = 0x10002800;
    std::uint32_t m_dwStatusBarState = 0x10008200;
    std::int32_t m_nListPaneHeight = 128;
    std::int32_t m_nSortColumn = 1;
    std::int32_t m_bLogWindow = 1;
    std::int32_t m_nLogCapacity = 100;
    std::vector<std::uint32_t> m_arrColumnWidths;
    CServer m_globalServer;
    CObListSelfCleaning<CServer> m_listServers;

    // From the registry.
    std::int32_t m_nPollInterval = 5000;
    std::uint32_t m_dwLastRunVersion = 0;

    // Run-time.
    std::int32_t m_bNoSave = 0;
    std::int32_t m_nConnState = 0;
    std::int32_t m_nConnReported = -1;
    std::int32_t m_bAllOk = 1;
    std::int32_t m_bPropertyPageOpen = 0;
    std::string m_strStatusTip;
    CDlgStatus m_dlgStatus;
    CEventLog m_eventLog;

    // The parts of the program the check cycle reaches; null while they do not exist.
    const CClock* m_pClock;
    CProbeDriver* m_pProbeDriver = nullptr;
    CAlertServices* m_pAlertServices = nullptr;
    CSocketNotifySink* m_pSocketSink = nullptr;
    CMainFrameLink* m_pMainFrame = nullptr;
    CMonitorListView* m_pListView = nullptr;
};
