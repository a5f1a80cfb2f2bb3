// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class CAlertServices;
class CClock;
class CMainFrameLink;
class CMonitorListView;
class CProbeDriver;
class CServer;
class CSocketNotifySink;

enum : std::int32_t { CONN_PERMANENT = 0, CONN_DIALUP = 1, CONN_PILOT = 2 };

// What the monitoring engine needs of the running program: the clock, the probe
// driver, the connection state, the links to the list view and the main window, and
// what follows a result. The preferences implement it; the engine knows nothing more
// of them. Everything here is used on the loop thread.
class CMonitoringContext {
public:
    explicit CMonitoringContext(const CClock& clock) : m_pClock(&clock) {}
    virtual ~CMonitoringContext() = default;

    // Logging and alert decisions after a monitor's result.
    virtual void ProcessResult(CServer* pServer) = 0;
    // A monitor's m_bOk changed.
    virtual void OnMonitorOkChanged() = 0;
    virtual void LogEvent(int nLevel, const std::string& strText) = 0;
    // The same with the text made from a pattern and its inserts (FormatInserts), in
    // storage the log keeps from line to line: every check logs two lines.
    virtual void LogEvent(int nLevel, std::string_view pattern, std::initializer_list<std::string_view> inserts) = 0;
    // The settings changed and are to be saved; bCounters: only a monitor's counters
    // (not marked once saving is off for the rest of the run).
    virtual void SetModified(bool bCounters = false) = 0;
    // The pilot server: the global record's host, port and detection.
    virtual CServer& PilotServer() = 0;
    // The pilot server cannot be probed (no host, or no port for a connect).
    virtual bool IsPilotIncomplete() const = 0;

    // The connection type (stored with the settings), whether the connection counts as
    // up (0 down, 1 up, 2 up and used by this tick) and what was last logged of it (-1
    // nothing yet).
    std::int32_t m_nConnectionType = CONN_PILOT;
    std::int32_t m_nConnState = 0;
    std::int32_t m_nConnReported = -1;

    // The parts of the program the check cycle reaches; null while they do not exist.
    const CClock* m_pClock;
    CProbeDriver* m_pProbeDriver = nullptr;
    CAlertServices* m_pAlertServices = nullptr;
    CSocketNotifySink* m_pSocketSink = nullptr;
    CMainFrameLink* m_pMainFrame = nullptr;
    CMonitorListView* m_pListView = nullptr;
};
