// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ConnectionGate.h"
#include "engine/MainFrameLink.h"
#include "platform/ZAsyncSocket.h"
#include "log/LogView.h"
#include "persistence/ObListSelfCleaning.h"
#include "platform/OleDateTime.h"
#include "ui/Commands.h"
#include "ui/MonitorList.h"

class CAppPrefs;
class CEventLoop;
class CMainFrameHost;

// The main window without its toolkit: the monitoring timer and its tick, the
// commands, the state icon, the log window and the monitor list.
class CMainFrame final : public CMainFrameLink, public CSocketNotifySink {
public:
    static constexpr unsigned kTimerId = 1;
    static constexpr std::uint64_t kTickSliceMs = 4;
    // A check takes some microseconds: the tick looks at the clock after every few.
    static constexpr unsigned kChecksPerClockRead = 4;

    CMainFrame(CAppPrefs& prefs, CEventLoop& loop, CMainFrameHost& host);
    ~CMainFrame() override;

    // Window creation: the views, "Opened Kestrelon", the saved monitoring state.
    void Create();
    // Window destruction: the timer stops, the settings are saved a last time, saving
    // is switched off and the monitors go (their checks cancelled).
    void Destroy();

    void ApplyMonitoringState();
    void OnTimer();
    void OnCommand(unsigned nId);
    // Whether a command is available now (menu and toolbar state).
    bool IsCommandEnabled(unsigned nId) const;

    // The state icon for monitoring, connection state and all-OK.
    unsigned ChooseStateIcon() const;
    std::string GetStatusPaneText(unsigned nPaneId) const;
    bool IsTimerRunning() const { return m_nTimerId != 0; }

    void RouteCommand(unsigned nId) override { OnCommand(nId); }
    void UpdateStateIcon() override;
    void ReportConnectionState() override;
    void PostTimerTick(unsigned nTimerId) override;
    void OnSocketNotify(const SOCKET_NOTIFY& notify) override;
    // Pushes CMainFrameHost::OnStateChanged from a posted task, once per loop pass and
    // only when a command state or a pane text differs from the last push.
    void NotifyStateChanged();

    CLogView& GetLogView() { return m_logView; }
    CMonitorList& GetMonitorList() { return m_list; }
    CConnectionGate& GetConnectionGate() { return m_gate; }

private:
    // The commands and panes whose state is pushed to the host.
    static constexpr std::array<unsigned, 9> kStateCommands{ID_START,  ID_STOP,       ID_CHECK_ALL,
                                                            ID_RESET_ALL, ID_REMOVE, ID_PROPERTIES,
                                                            ID_CHECK,  ID_RESET,      ID_OPTIONS};
    static constexpr std::array<unsigned, 4> kStatePanes{ID_PANE_MONITORS, ID_PANE_MONITORING, ID_PANE_CONNECTION,
                                                         ID_PANE_ACTIVITY};
    struct CState {
        std::array<bool, kStateCommands.size()> bEnabled{};
        std::array<std::string, kStatePanes.size()> panes;
        bool operator==(const CState&) const = default;
    };

    void StartStop();
    // Checks the due monitors from list position nFrom on, as of now.
    void CheckDueMonitors(COleDateTime now, std::size_t nFrom);
    // The same from the monitor at it, which is at list position nFrom.
    using CServerIterator = CObListSelfCleaning<CServer>::List::iterator;
    void CheckDueMonitorsFrom(COleDateTime now, CServerIterator it, std::size_t nFrom);
    void CheckAll();
    void ResetAll();
    void StopSound();

    CAppPrefs& m_prefs;
    CEventLoop& m_loop;
    CMainFrameHost& m_host;
    CLogView m_logView;
    CMonitorList m_list;
    CConnectionGate m_gate;
    unsigned m_nTimerId = 0;
    int m_nArmedPeriod = 0;
    unsigned m_nIcon = 0;
    bool m_bStatePushPending = false;
    CState m_lastState;
    bool m_bStateBusy = false;  // what the last state worked out showed in the activity pane
    // Tasks posted to the loop check it, so none runs after the window is gone.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
