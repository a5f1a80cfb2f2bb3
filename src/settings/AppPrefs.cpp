// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AppPrefs.h"

#include "Version.h"
#include "platform/ZAsyncSocket.h"
#include "platform/Clock.h"
#include "platform/MessageFormat.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kAlertMessageText = 1185;
constexpr unsigned kAlertTipText = 1183;
constexpr unsigned kCommandShowHide = 26002;
// A last run at or below this version means the old folder layout; Load compares
// m_dwLastRunVersion against it.
constexpr std::uint32_t kLastVersionWithOldFolders = 0x00010033;
}  // namespace

CAppPrefs::CAppPrefs(CRegStore& userRoot, const CClock& clock)
    : CRegistry(userRoot),
      CMonitoringContext(clock),
      m_dwAppVersion(kestrelon::version::kAppVersion),
      m_eventLog(clock)
{
    // The event log writes through the file log, and both use the same clock.
    m_eventLog.m_pFile = &m_log;
    m_log.m_pClock = &clock;
    // Before the main window exists a failure is swallowed and file logging stays on.
    m_log.m_fnDisabled = [this](const std::string& text) {
        if (!m_pListView)
            return;
        // File logging is switched off for the rest of the run, and the reason goes to the event
        // log only once that log has a view.
        m_log.m_dwFlags &= ~LOG_TO_FILE;
        if (m_eventLog.m_pView)
            LogEvent(0, text);
    };
}

CAppPrefs::~CAppPrefs()
{
    // Monitors cancel their checks, whose results must not reach a half-gone object.
    m_pListView = nullptr;
    m_pMainFrame = nullptr;
    // The pointers are cleared first, so a result that still arrives from a cancelled check finds
    // no list view and ProcessResult returns at once.
    m_listServers.CleanUp();
}

void CAppPrefs::SetDefaults()
{
    m_nShowState = 1;
    m_bOnTop = 0;
    m_rcWindow = {};
    m_nOptionsPage = 0;
    m_nMonitorPage = 0;
    m_nConnectionType = CONN_PILOT;
    m_nPollInterval = 5000;
    m_bWindowVisible = 1;
    m_dwToolbarState = 0x10002800;
    m_dwStatusBarState = 0x10008200;
    m_dwOptions = OPT_GLOBAL_ALERTS | OPT_NOTIFY_HIDDEN;
    m_nListPaneHeight = 128;
    m_nSortColumn = 1;
    m_bLogWindow = 1;
    m_nLogCapacity = 100;
    std::string folder;
    if (m_location.GetDocumentsDataFolder(true, folder) == 0)
        m_log.m_strPath = folder + kestrelon::version::kAppName + ".log";
    m_arrColumnWidths.clear();
    m_listServers.CleanUp();
    m_email.SetDefaultTexts();
    // The base class sets its own defaults last.
    CRegistry::SetDefaults();
}

void CAppPrefs::Load()
{
    // A missing registry value reads as 0, so a first run also counts as old; MoveOldDataFiles
    // then returns when the program folder has no data file.
    const bool bOldVersion = m_dwLastRunVersion <= kLastVersionWithOldFolders;
    if (bOldVersion)
        MoveOldDataFiles();
    LoadDataFile();
    // After loading, because the log path it moves comes from the data file.
    if (bOldVersion)
        MoveOldLogFile();
    m_nPollInterval = static_cast<std::int32_t>(
        ReadInt("General", "Polling Frequency", static_cast<std::uint32_t>(m_nPollInterval)));
    // A pilot connection that cannot be probed falls back to a permanent one.
    if (m_nConnectionType == CONN_PILOT && IsPilotIncomplete())
        m_nConnectionType = CONN_PERMANENT;
    CRegistry::Load();
}

void CAppPrefs::Save()
{
    SaveDataFile();
    CRegistry::Save();
}

bool CAppPrefs::IsPilotIncomplete() const
{
    // For example a host set, ping off and port 0 is incomplete, while a host set with ping on is
    // complete whatever the port.
    return m_globalServer.m_strHost.empty() ||
           ((m_globalServer.m_dwFlags & SRV_PING) == 0 && m_globalServer.GetPortNumber() < 1);
}

CServer& CAppPrefs::GetAlertSettings(CServer& monitor)
{
    // With global alerts on, every monitor uses the global record's alert settings.
    return (m_dwOptions & OPT_GLOBAL_ALERTS) ? m_globalServer : monitor;
}

namespace {
std::string MakeDefaultStatusTip()
{
    const std::string description = kestrelon::version::kFileDescription;
    std::string tip;
    std::size_t from = 0;
    // Each " - " in the description becomes a line break: "A - B - C" gives "A\nB\nC".
    for (std::size_t pos; (pos = description.find(" - ", from)) != std::string::npos; from = pos + 3)
        tip += description.substr(from, pos - from) + "\n";
    return tip + description.substr(from);
}
}  // namespace

const std::string& CAppPrefs::DefaultStatusTip()
{
    // Built once, on the first call.
    static const std::string tip = MakeDefaultStatusTip();
    return tip;
}

void CAppPrefs::LogEvent(int nLevel, const std::string& strText)
{
    // The event also goes to the log window only when that window is switched on.
    m_eventLog.LogEvent(nLevel, strText, m_bLogWindow != 0);
}

void CAppPrefs::LogEvent(int nLevel, std::string_view pattern, std::initializer_list<std::string_view> inserts)
{
    m_eventLog.LogEvent(nLevel, pattern, inserts, m_bLogWindow != 0);
}

void CAppPrefs::ShowAlertMessage(const std::string& text)
{
    m_dlgStatus.Show(text);
}

void CAppPrefs::ProcessResult(CServer* pServer)
{
    // Before the list view exists or after teardown, results are ignored.
    if (!m_pListView)
        return;
    CServer& m = *pServer;
    m_pListView->UpdateMonitorRow(&m);
    CServer& s = GetAlertSettings(m);
    const std::string& label = m.GetLabel();

    if (m.m_bOk) {
        // A repeated OK is logged at level 0; a recovery at level 1, with a mail sent with false
        // when m_bAlertEnded is set.
        if (m.m_bPrevOk) {
            LogEvent(0, "%1 - OK", {label});
        } else {
            LogEvent(1, FormatInserts("%1 - OK (again)", {label}));
            if (m.m_bAlertEnded)
                m.SendAlertMail(*this, false, s);
        }
        return;
    }

    std::string strError;
    CZAsyncSocket::FormatError(m.m_nLastError, strError);
    // Below the threshold only the count is logged, for example "Failed 2/3"; the third failure
    // with 3 takes the alert path.
    if (m.m_nFailCount < m.m_nAlertAfter) {
        LogEvent(0, Sprintf("%s - Failed %d/%d - %s", label.c_str(), m.m_nFailCount, m.m_nAlertAfter,
                            strError.c_str()));
    } else {
        // Level 1 for the failure that raises the alert, level 0 for later ones while it stays
        // raised.
        LogEvent(m.m_bAlertRaised ? 0 : 1, Sprintf("%s - Failed (alert) %d/%d - %s", label.c_str(), m.m_nFailCount,
                                                   m.m_nAlertAfter, strError.c_str()));
        // Only the first batch and the first sound of the alert settings are used.
        CBatch* pBatch = s.m_listBatches.GetHead();
        bool bRunBatch = false;
        if (m.m_bAlertRaised) {
            // While the alert stays raised, the batch runs again only if it is marked to repeat;
            // nothing else is repeated.
            bRunBatch = pBatch && (pBatch->m_dwFlags & BATCH_REPEAT);
        } else {
            // The actions below run once per alert: window, message box, sound and mail, and then
            // the batch.
            m.m_bAlertRaised = 1;
            LogEvent(0, "Alert!");
            if ((s.m_dwFlags & SRV_SHOW_WINDOW) && !m_bWindowVisible && m_pMainFrame)
                m_pMainFrame->RouteCommand(kCommandShowHide);
            if (s.m_dwFlags & SRV_MESSAGE_BOX)
                ShowAlertMessage(Sprintf(LoadString(kAlertMessageText).c_str(), label.c_str(), strError.c_str()));
            CSoundEvent* pSound = s.m_listSounds.GetHead();
            if (pSound && (pSound->m_dwFlags & SOUND_ENABLED) && m_pAlertServices)
                pSound->Play(*m_pAlertServices, s);  // a sound that cannot be played is ignored
            m.SendAlertMail(*this, true, s);
            bRunBatch = true;
        }
        if (bRunBatch && pBatch && m_pAlertServices) {
            std::string strBatchError;
            if (!pBatch->Execute(*m_pAlertServices, strBatchError, m, false, BATCH_ENABLED))
                LogEvent(0, FormatInserts("Batch error: %1", {strBatchError}));
        }
    }
    // Reached for every failure, below the threshold too, but not for an OK result, which returned
    // above.
    m_strStatusTip = FormatInserts(LoadString(kAlertTipText), {m.m_dtAlertStart.Format("%c"), label});
}

void CAppPrefs::UpdateAlertState()
{
    // The monitors are counted again only when the list version differs, which OnMonitorOkChanged
    // forces; null entries are skipped.
    if (m_nAllOkListVersion != m_listServers.Version()) {
        m_bAllOk = 1;
        for (const auto& p : m_listServers) {
            if (p && !p->m_bOk) {
                m_bAllOk = 0;
                break;
            }
        }
        m_nAllOkListVersion = m_listServers.Version();
    }
    // The state icon is updated on every call, whether or not the count was redone.
    if (m_pMainFrame)
        m_pMainFrame->UpdateStateIcon();
    // Only when every monitor is OK are the sound, the alert message and the alert tip ended.
    if (m_bAllOk) {
        if (m_pAlertServices)
            m_pAlertServices->StopSound();
        m_dlgStatus.Close();
        m_strStatusTip = DefaultStatusTip();
    }
}
