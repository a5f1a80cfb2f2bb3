// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/AlertServices.h"
#include "alerts/DlgStatus.h"
#include "alerts/Email.h"
#include "engine/MainFrameLink.h"
#include "engine/MonitorListView.h"
#include "engine/MonitoringContext.h"
#include "engine/Server.h"
#include "log/AppFileLog.h"
#include "log/EventLog.h"
#include "persistence/DataLocation.h"
#include "persistence/ObListSelfCleaning.h"
#include "settings/Registry.h"

class CArchive;
class CClock;
class CDataFilePrompts;
class CProbeDriver;
class CSocketNotifySink;

enum : std::uint32_t {
    OPT_NOTIFY_HIDDEN = 0x00000040,
    OPT_MONITORING = 0x00010000,
    OPT_GLOBAL_ALERTS = 0x00100000,
};

// The one settings object: preferences, window state, the monitors, the global server
// record, and the run-time state that the check cycle, the scheduler and the windows
// share. It lives for the whole run.
class CAppPrefs : public CRegistry, public CMonitoringContext {
public:
    // The data file's format: major 2, minor 0.
    static constexpr std::uint32_t FORMAT_VERSION = 0x00020000;

    CAppPrefs(CRegStore& userRoot, const CClock& clock);
    ~CAppPrefs() override;

    // Start-up, before any file is touched: the version that ran last (the registry's
    // "Version", which then records this one) and the data location overrides, which
    // throw CSystemErrorException when invalid.
    void StartUp(const std::string& strCommandLine);
    void SetDefaults() override;
    // The data file (with its recovery, which may throw CExitProgram), the move of
    // files of old versions, the registry values and the checks that follow loading.
    void Load() override;
    // Writes the data file.
    void Save() override;

    // The data file's layout, both directions.
    void Serialize(CArchive& ar);
    // Reads the data file at start-up; missing data keeps the defaults. A damaged
    // file goes through the recovery question; CExitProgram when the program ends.
    bool LoadDataFile();
    // Writes the data file; an error is shown and gives false, the settings in memory
    // unchanged.
    bool SaveDataFile();
    // Copies the data file to a chosen path, replacing a file there (the caller saves
    // first); 0 or a system error code.
    int BackUpDataFile(const std::string& strTarget);
    // Copies a chosen file over the data file and disables saving for the rest of the
    // run, so the next start reads it; 0 or a system error code.
    int RestoreDataFile(const std::string& strSource);

    // Logging and alert decisions after a monitor's result.
    void ProcessResult(CServer* pServer) override;
    // Recomputes m_bAllOk; when all is OK ends the alert sound, the alert message and
    // the alert tip.
    void UpdateAlertState();
    // A monitor's m_bOk changed: the next UpdateAlertState looks at every monitor again.
    void OnMonitorOkChanged() override { m_nAllOkListVersion = kNoVersion; }
    void ShowAlertMessage(const std::string& text);
    void LogEvent(int nLevel, const std::string& strText) override;
    void LogEvent(int nLevel, std::string_view pattern, std::initializer_list<std::string_view> inserts) override;
    void SetModified(bool bCounters = false) override
    {
        if (!bCounters || !m_bNoSave)
            m_bModified = 1;
    }
    CServer& PilotServer() override { return m_globalServer; }

    // The object whose alert settings apply to a monitor.
    CServer& GetAlertSettings(CServer& monitor);
    // The pilot server (the global record's host, port and detection) cannot be probed.
    bool IsPilotIncomplete() const override;
    // The notification tip when nothing is wrong: the file description in two lines.
    static const std::string& DefaultStatusTip();

    // Stored in the data file.
    std::int32_t m_bOnTop = 0;
    std::array<std::int32_t, 4> m_rcWindow{};
    std::int32_t m_nShowState = 1;
    std::int32_t m_bWindowVisible = 1;
    std::int32_t m_nOptionsPage = 0;
    std::uint32_t m_dwOptions = OPT_GLOBAL_ALERTS | OPT_NOTIFY_HIDDEN;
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
    CAppFileLog m_log;
    CEmail m_email;

    // From the registry.
    std::int32_t m_nPollInterval = 5000;
    std::uint32_t m_dwLastRunVersion = 0;

    // The data file: where it lives, the running version, and what the file read
    // last recorded (its writer's version, its format).
    CDataLocation m_location;
    std::uint32_t m_dwAppVersion;
    std::uint32_t m_dwFileAppVersion = 0;
    std::uint32_t m_dwFileFormat = FORMAT_VERSION;

    // Run-time.
    std::int32_t m_bNoSave = 0;
    std::int32_t m_bAllOk = 1;
    std::int32_t m_bPropertyPageOpen = 0;
    std::string m_strStatusTip;
    CDlgStatus m_dlgStatus;
    CEventLog m_eventLog;

    // The message boxes of the data file; without them errors are silent and the
    // recovery question is answered Cancel.
    CDataFilePrompts* m_pPrompts = nullptr;

private:
    static constexpr std::uint64_t kNoVersion = ~std::uint64_t{0};
    // The list version for which m_bAllOk was last worked out by looking at every
    // monitor; a result that leaves m_bOk as it was needs no new look (with a thousand
    // monitors that look would otherwise follow every single result).
    std::uint64_t m_nAllOkListVersion = kNoVersion;

    // Loads one file into the settings; throws what the archive or the file raise.
    void LoadFrom(const std::string& strPath);
    // Copies the backup of this version over a missing data file; false when there
    // is none (or it is empty).
    bool RestoreVersionBackup(const std::string& strPath);
    // Puts a damaged data file out of the way after the user chose to go on.
    void SetAsideDamagedFile(const std::string& strPath);
    // Files of versions up to 1.51 kept the data beside the program and the log file
    // in the documents folder.
    void MoveOldDataFiles();
    void MoveOldLogFile();
    [[noreturn]] void ReportFatalLoadError(const std::string& strPath, const std::string& strError);
};
