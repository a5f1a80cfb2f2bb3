// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainFrame.h"

#include <cstdlib>
#include <iterator>

#include "Version.h"
#include "engine/Server.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/MessageFormat.h"
#include "platform/Prefetch.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/Commands.h"
#include "ui/MainFrameHost.h"

namespace {
// These are string-table ids; the ones read with LoadStringLine hold two lines, chosen by index.
constexpr unsigned kStartedStoppedLog = 2029;
constexpr unsigned kResettingAll = 2047;
constexpr unsigned kCheckingAll = 2048;
constexpr unsigned kOpened = 1184;
constexpr unsigned kPilotQuestion = 1180;
constexpr unsigned kIdleBusy = 1109;
constexpr unsigned kStartedStopped = 1110;
constexpr unsigned kActiveInactive = 1111;
}  // namespace

CMainFrame::CMainFrame(CAppPrefs& prefs, CEventLoop& loop, CMainFrameHost& host)
    : m_prefs(prefs), m_loop(loop), m_host(host), m_list(prefs, host), m_gate(prefs)
{
    // Changes in the monitor list go through the same coalesced push as commands.
    m_list.m_fnStateChanged = [this] { NotifyStateChanged(); };
}

// The alive flag is cleared first, so tasks still queued with their copy of m_pAlive do nothing.
// The preference back-pointers are cleared only while they still point here.
CMainFrame::~CMainFrame()
{
    *m_pAlive = false;
    if (m_nTimerId)
        m_loop.KillTimer(m_nTimerId);
    if (m_prefs.m_pMainFrame == this)
        m_prefs.m_pMainFrame = nullptr;
    if (m_prefs.m_pSocketSink == this)
        m_prefs.m_pSocketSink = nullptr;
    if (m_prefs.m_eventLog.m_pView == &m_logView)
        m_prefs.m_eventLog.m_pView = nullptr;
}

void CMainFrame::Create()
{
    // The frame and log view are registered before Attach and before the "Opened" event, so that
    // line reaches the view, which already has its capacity. Monitoring starts last, once
    // everything is wired.
    m_prefs.m_pMainFrame = this;
    m_prefs.m_pSocketSink = this;
    m_logView.SetCapacity(m_prefs.m_nLogCapacity);
    m_prefs.m_eventLog.m_pView = &m_logView;
    m_list.Attach();
    m_prefs.LogEvent(0, FormatInserts(LoadString(kOpened), {kestrelon::version::kAppName}));
    ApplyMonitoringState();
}

void CMainFrame::Destroy()
{
    // The timer stops before the save and clean-up, so no tick runs among them. A set m_bNoSave
    // skips the last save, and setting it afterwards keeps later code from saving again.
    if (m_nTimerId) {
        m_loop.KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    if (!m_prefs.m_bNoSave)
        m_prefs.Save();
    m_prefs.m_bNoSave = 1;
    m_prefs.m_listServers.CleanUp();
    m_list.Detach();
    m_prefs.m_eventLog.m_pView = nullptr;
}

void CMainFrame::ApplyMonitoringState()
{
    const bool bStarted = (m_prefs.m_dwOptions & OPT_MONITORING) != 0;
    // Nothing happens when the armed period matches and the timer's state matches the option.
    // m_nArmedPeriod is not reset on stop, so a repeated stop with the same interval also returns
    // here without logging.
    if (m_nArmedPeriod == m_prefs.m_nPollInterval && bStarted == (m_nTimerId != 0))
        return;
    if (m_nTimerId) {
        m_loop.KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    // An interval of 0 leaves the timer off even while started. When SetTimer fails, m_nTimerId
    // stays 0 and m_nArmedPeriod is unchanged, so the next call tries again.
    if (bStarted && m_prefs.m_nPollInterval != 0) {
        if (m_loop.SetTimer(kTimerId, static_cast<unsigned>(m_prefs.m_nPollInterval), [this] { OnTimer(); })) {
            m_nTimerId = kTimerId;
            m_nArmedPeriod = m_prefs.m_nPollInterval;
        }
    }
    UpdateStateIcon();
    m_prefs.LogEvent(0, LoadStringLine(kStartedStoppedLog, bStarted ? 0 : 1));
    if (m_nTimerId)
        PostTimerTick(m_nTimerId);  // the first tick comes at once, not after a full period
}

void CMainFrame::PostTimerTick(unsigned /*nTimerId*/)
{
    // The tick handler serves every timer id, as the window's timer message did.
    m_loop.Post([this, alive = m_pAlive] {
        if (*alive)
            OnTimer();
    });
}

void CMainFrame::OnTimer()
{
    // Due monitors are checked only on a tick that finds state 1. Setting it to 2 first means
    // later ticks check nothing until something sets 1 again.
    m_gate.Refresh();
    if (m_prefs.m_nConnState == 1) {
        m_prefs.m_nConnState = 2;  // this tick uses the confirmation
        CheckDueMonitors(m_prefs.m_pClock->Now(), 0);
    }
    UpdateStateIcon();
}

void CMainFrame::CheckDueMonitors(COleDateTime now, std::size_t nFrom)
{
    // Starting a check costs a few system calls; with a thousand monitors the rest of a
    // tick continues in a posted task after a slice (the loop's, when the tick runs in
    // one), so the window stays responsive.
    auto it = m_prefs.m_listServers.begin();
    // The walk restarts from the list head; when the list has shrunk below nFrom it stops at end
    // and nothing is checked.
    for (std::size_t i = 0; i < nFrom && it != m_prefs.m_listServers.end(); ++i)
        ++it;
    CheckDueMonitorsFrom(now, it, nFrom);
}

void CMainFrame::CheckDueMonitorsFrom(COleDateTime now, CServerIterator it, std::size_t nFrom)
{
    const std::uint64_t nStart = m_prefs.m_pClock->TickMs();
    std::size_t nIndex = nFrom;
    unsigned nChecked = 0;
    const auto end = m_prefs.m_listServers.end();
    for (; it != end; ++it) {
        // nIndex is the position after the current monitor, so a continuation resumes with the
        // next one. Example: from 0, yielding at the 8th monitor posts nIndex 8.
        ++nIndex;
        CServer* pServer = it->get();
        // The monitors lie all over the heap and a check leaves the caches cold: the next
        // monitor is fetched while this one is checked, and the list node after it.
        if (const auto next = std::next(it); next != end) {
            PrefetchObject(next->get());
            if (const auto after = std::next(next); after != end)
                __builtin_prefetch(&*after);
        }
        // Null entries and monitors with a non-null m_pStatus are skipped, but they still count
        // towards nIndex.
        if (!pServer || pServer->m_pStatus)
            continue;
        // A monitor never checked is due at once. Otherwise the absolute gap is compared with
        // m_nFrequency. Example: frequency 60000 and a check 90 s ago give 90000 >= 60000, so it
        // is due.
        bool bDue = !pServer->m_dtLastCheck.IsValid();
        if (!bDue) {
            const long long nElapsed = ElapsedMilliseconds(now, pServer->m_dtLastCheck);
            bDue = std::llabs(nElapsed) >= pServer->m_nFrequency;
        }
        if (bDue && (pServer->m_dwFlags & SRV_ENABLED)) {
            pServer->Check(m_prefs, false);
            // The clock is read only after every fourth check. The tick yields when the loop's own
            // slice is used up or 4 ms have passed since it began.
            if (++nChecked % kChecksPerClockRead == 0 &&
                (m_loop.SliceUsed() || m_prefs.m_pClock->TickMs() - nStart >= kTickSliceMs)) {
                // The rest goes on from the next monitor, unless the list changed
                // meanwhile; then its place is found again by position.
                m_loop.Post([this, alive = m_pAlive, now, nIndex, next = std::next(it),
                             nVersion = m_prefs.m_listServers.Version()] {
                    if (!*alive)
                        return;
                    if (m_prefs.m_listServers.Version() == nVersion)
                        CheckDueMonitorsFrom(now, next, nIndex);
                    else
                        CheckDueMonitors(now, nIndex);
                });
                return;
            }
        }
    }
}

unsigned CMainFrame::ChooseStateIcon() const
{
    const bool bStarted = (m_prefs.m_dwOptions & OPT_MONITORING) != 0;
    // A down connection outranks all-OK, so the icon is one of six: started or stopped, each down,
    // OK or alert.
    if (m_prefs.m_nConnState == 0)
        return bStarted ? IDI_STARTED_DOWN : IDI_STOPPED_DOWN;
    if (m_prefs.m_bAllOk)
        return bStarted ? IDI_STARTED_UP_OK : IDI_STOPPED_UP_OK;
    return bStarted ? IDI_STARTED_UP_ALERT : IDI_STOPPED_UP_ALERT;
}

void CMainFrame::UpdateStateIcon()
{
    // Called after every result: while other checks run, the panes and commands stay as
    // they are; the last one to end turns the activity pane to idle.
    if (CZAsyncSocket::LiveAutoDeleteCount() <= 1)
        NotifyStateChanged();
    const unsigned nIcon = ChooseStateIcon();
    // The host is called only when the icon actually changes.
    if (nIcon == m_nIcon)
        return;
    m_nIcon = nIcon;
    m_host.SetStateIcon(nIcon);
}

void CMainFrame::ReportConnectionState()
{
    const std::int32_t nType = m_prefs.m_nConnectionType;
    // A permanent connection is never reported.
    if (nType == CONN_PERMANENT)
        return;
    const std::int32_t nUp = m_prefs.m_nConnState != 0 ? 1 : 0;
    // A value of -1 means nothing has been reported yet, so the first call always logs; after that
    // only changes between up and down log.
    if (m_prefs.m_nConnReported != -1 && m_prefs.m_nConnReported == nUp)
        return;
    m_prefs.m_nConnReported = nUp;
    NotifyStateChanged();
    const char* pszWhat = nType == CONN_DIALUP ? "DUN connection" : "Pilot server";
    m_prefs.LogEvent(0, std::string(pszWhat) + (nUp ? " - OK" : " - Down"));
    // When a dial-up connection goes down, every monitor is reset.
    if (!nUp && nType == CONN_DIALUP)
        OnCommand(ID_RESET_ALL);
}

void CMainFrame::StopSound()
{
    if (m_prefs.m_pAlertServices)
        m_prefs.m_pAlertServices->StopSound();
}

void CMainFrame::StartStop()
{
    StopSound();
    // bStarting is read before the toggle. With an incomplete pilot setup monitoring stays
    // stopped, and on Yes the sheet opens from a posted task, because the answer may come before
    // AskYesNo returns.
    const bool bStarting = (m_prefs.m_dwOptions & OPT_MONITORING) == 0;
    if (bStarting && m_prefs.m_nConnectionType == CONN_PILOT && m_prefs.IsPilotIncomplete()) {
        // The answer may come much later, from the toolkit's loop; the sheet opens after it.
        m_host.AskYesNo(LoadString(kPilotQuestion), [this, alive = m_pAlive](bool bYes) {
            if (!bYes)
                return;
            m_loop.Post([this, alive] {
                if (*alive)
                    OnCommand(ID_OPTIONS);
            });
        });
        return;
    }
    // The option is toggled and marked modified before the timer is armed or stopped; stopping
    // also resets every monitor and cancels the pilot check.
    m_prefs.m_dwOptions ^= OPT_MONITORING;
    m_prefs.m_bModified = 1;
    ApplyMonitoringState();
    if (!bStarting) {
        OnCommand(ID_RESET_ALL);
        m_gate.CancelPilotCheck();
    }
}

void CMainFrame::CheckAll()
{
    StopSound();
    m_prefs.LogEvent(0, LoadString(kCheckingAll));
    // Unlike the tick, this checks every enabled monitor, whether it is due or not.
    for (const auto& p : m_prefs.m_listServers)
        if (p && (p->m_dwFlags & SRV_ENABLED))
            p->Check(m_prefs, true);
}

void CMainFrame::ResetAll()
{
    StopSound();
    m_prefs.LogEvent(0, LoadString(kResettingAll));
    for (const auto& p : m_prefs.m_listServers)
        if (p)
            p->Reset(m_prefs, true);
}

void CMainFrame::OnCommand(unsigned nId)
{
    const bool bStarted = (m_prefs.m_dwOptions & OPT_MONITORING) != 0;
    switch (nId) {
    case ID_START_STOP:
        StartStop();
        break;
    // Start and stop act only when the state differs, so repeating either command changes nothing.
    case ID_START:
        if (!bStarted)
            StartStop();
        break;
    case ID_STOP:
        if (bStarted)
            StartStop();
        break;
    case ID_CHECK_ALL:
        CheckAll();
        break;
    case ID_RESET_ALL:
        ResetAll();
        break;
    case ID_MUTE:
        StopSound();
        break;
    case ID_CLEAR_LOG:
        m_logView.Clear();
        break;
    case ID_SHOW_WINDOW:
        // A later start asks to see the window: shown when hidden, else brought forward.
        if (!m_prefs.m_bWindowVisible)
            OnCommand(ID_SHOW_HIDE);
        else
            m_host.ShowMainWindow(true);
        break;
    case ID_SHOW_HIDE: {
        const bool bShow = !m_prefs.m_bWindowVisible;
        m_host.ShowMainWindow(bShow);
        m_prefs.m_bWindowVisible = bShow ? 1 : 0;
        m_prefs.m_bModified = 1;
        break;
    }
    case ID_OPTIONS:
        // While a sheet is already open, no second one opens.
        if (!m_prefs.m_bPropertyPageOpen)
            m_host.OpenOptions();
        break;
    case ID_ADD:
        m_list.OnAdd();
        break;
    case ID_REMOVE:
        m_list.OnRemove();
        break;
    case ID_PROPERTIES:
        m_list.OnProperties();
        break;
    case ID_CHECK:
        m_list.OnCheck();
        break;
    case ID_RESET:
        m_list.OnReset();
        break;
    default:
        break;
    }
    // Every command ends with a push request, which costs little because it is coalesced.
    NotifyStateChanged();
}

void CMainFrame::NotifyStateChanged()
{
    // At most one push task is pending at a time. Example: three commands in one loop pass post
    // one task and give at most one OnStateChanged.
    if (m_bStatePushPending)
        return;
    m_bStatePushPending = true;
    m_loop.Post([this, alive = m_pAlive] {
        if (!*alive)
            return;
        m_bStatePushPending = false;
        CState state;
        for (std::size_t i = 0; i < kStateCommands.size(); ++i)
            state.bEnabled[i] = IsCommandEnabled(kStateCommands[i]);
        for (std::size_t i = 0; i < kStatePanes.size(); ++i)
            state.panes[i] = GetStatusPaneText(kStatePanes[i]);
        // The busy state is recorded here so OnSocketNotify can tell when it flips.
        m_bStateBusy = CZAsyncSocket::LiveAutoDeleteCount() != 0;
        // The host is not called when no command state or pane text differs.
        if (state == m_lastState)
            return;
        m_lastState = std::move(state);
        m_host.OnStateChanged();
    });
}

bool CMainFrame::IsCommandEnabled(unsigned nId) const
{
    const bool bStarted = (m_prefs.m_dwOptions & OPT_MONITORING) != 0;
    switch (nId) {
    case ID_START:
        return !bStarted;
    case ID_STOP:
        return bStarted;
    case ID_CHECK_ALL:
    case ID_RESET_ALL:
        // Check all and reset all need at least one monitor; the per-row commands need a selected
        // row, whose index is -1 when there is none.
        return !m_prefs.m_listServers.IsEmpty();
    case ID_REMOVE:
    case ID_PROPERTIES:
    case ID_CHECK:
    case ID_RESET:
        return m_list.GetSelectedRow() >= 0;
    case ID_OPTIONS:
        return !m_prefs.m_bPropertyPageOpen;
    default:
        return true;
    }
}

std::string CMainFrame::GetStatusPaneText(unsigned nPaneId) const
{
    switch (nPaneId) {
    case ID_PANE_MONITORS: {
        int nEnabled = 0;
        for (const auto& p : m_prefs.m_listServers)
            if (p && (p->m_dwFlags & SRV_ENABLED))
                ++nEnabled;
        // Enabled monitors over the list's count. Example: 3 of 5 enabled gives "3/5".
        return Sprintf("%d/%d", nEnabled, static_cast<int>(m_prefs.m_listServers.GetCount()));
    }
    case ID_PANE_MONITORING:
        return LoadStringLine(kStartedStopped, (m_prefs.m_dwOptions & OPT_MONITORING) ? 0 : 1);
    case ID_PANE_CONNECTION:
        return LoadStringLine(kActiveInactive, m_prefs.m_nConnState != 0 ? 0 : 1);
    case ID_PANE_ACTIVITY:
        // The busy line shows while any auto-delete socket is alive.
        return LoadStringLine(kIdleBusy, CZAsyncSocket::LiveAutoDeleteCount() != 0 ? 1 : 0);
    default:
        return {};
    }
}

void CMainFrame::OnSocketNotify(const SOCKET_NOTIFY& /*notify*/)
{
    // The mail context logs the outcome; here only the activity pane follows, and it
    // changes only when the program turns busy or idle: the steps of a thousand checks
    // need no state worked out for each pass.
    if ((CZAsyncSocket::LiveAutoDeleteCount() != 0) != m_bStateBusy)
        NotifyStateChanged();
}
