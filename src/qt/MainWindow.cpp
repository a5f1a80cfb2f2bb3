// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/MainWindow.h"

#include <malloc.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <clocale>
#include <vector>

#include "Version.h"
#include "persistence/SystemErrorException.h"
#include "platform/Clock.h"
#include "qt/AlertWindow.h"
#include "qt/CommandActions.h"
#include "qt/HelpWindow.h"
#include "qt/Icons.h"
#include "qt/LogListModel.h"
#include "qt/LogListView.h"
#include "qt/MonitorTableModel.h"
#include "qt/MonitorTableView.h"
#include "qt/QtPrompts.h"
#include "qt/StatusPanes.h"
#include "qt/TrayIcon.h"
#include "qt/sheets/Sheets.h"
#include "settings/AppPrefs.h"
#include "ui/Commands.h"
#include "ui/FitRectToMonitor.h"
#include "ui/MainFrame.h"

namespace {
// Bit flags of the stored toolbar and status bar states: kBarVisible marks a shown bar, and the
// bits under kAlignMask hold the docking side.
constexpr std::uint32_t kBarVisible = 0x10000000;
constexpr std::uint32_t kAlignMask = 0xF000;
constexpr std::uint32_t kAlignLeft = 0x1000;
constexpr std::uint32_t kAlignTop = 0x2000;
constexpr std::uint32_t kAlignRight = 0x4000;
constexpr std::uint32_t kAlignBottom = 0x8000;
constexpr int kLogPaneHeight = 128;
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;

// Maps the docking side in a stored state to a toolbar area. Any other value, including no side at
// all, docks at the top. For example, 0x10004000 masks to kAlignRight and gives the right area.
Qt::ToolBarArea AreaOf(std::uint32_t dwState)
{
    switch (dwState & kAlignMask) {
    case kAlignLeft: return Qt::LeftToolBarArea;
    case kAlignRight: return Qt::RightToolBarArea;
    case kAlignBottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// The inverse of AreaOf, used when storing. Any area other than left, right or bottom stores as
// top.
std::uint32_t AlignOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return kAlignLeft;
    case Qt::RightToolBarArea: return kAlignRight;
    case Qt::BottomToolBarArea: return kAlignBottom;
    default: return kAlignTop;
    }
}

// Gives edges with right and bottom one past the last pixel. QRect(10, 20, 100, 50) becomes {10,
// 20, 110, 70}, where QRect::right() would say 109.
CRectL ToRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// While the window is hidden, the memory it freed goes back to the system.
void TrimWorkingSet()
{
    malloc_trim(0);
}
}  // namespace

// The tray icon is built from m_pActions' tray menu, so m_pActions must be declared, and therefore
// initialized, before m_pTray in the class. The status panes take the status bar that statusBar()
// creates on first call.
CMainWindow::CMainWindow(CAppPrefs& prefs, CQtPrompts& prompts)
    : m_prefs(prefs),
      m_prompts(prompts),
      m_pActions(new CCommandActions(*this)),
      m_pToolBar(new QToolBar(this)),
      m_pPanes(new CStatusPanes(*statusBar())),
      m_pSplitter(new QSplitter(Qt::Vertical, this)),
      m_pTray(std::make_unique<CTrayIcon>(prefs, m_pActions->TrayMenu())),
      m_pAlert(new CAlertWindow(prefs.m_dlgStatus, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    // The alert settings point back at the alert window as their host. Shutdown and the destructor
    // clear this link again.
    m_prefs.m_dlgStatus.m_pHost = m_pAlert;
    setWindowTitle(QString::fromUtf8(kestrelon::version::kAppName));
    m_prompts.SetParent(this);

    m_pToolBar->setObjectName(QStringLiteral("toolBar"));
    m_pToolBar->setWindowTitle(QStringLiteral("Toolbar"));
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // With no primary screen a ratio of 1 is assumed. A ratio of 1.5 or more, such as 2.0, picks
    // the large toolbar images.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const qreal dRatio = pScreen ? pScreen->devicePixelRatio() : 1.0;
    const bool bLarge = dRatio >= 1.5;
    const int nIconSize = Icons::ToolbarIconSize(bLarge, dRatio);
    m_pToolBar->setIconSize(QSize(nIconSize, nIconSize));
    m_pActions->BuildToolbar(*m_pToolBar, bLarge);
    // The toolbar docks on the side stored in the settings, as AreaOf reads it.
    addToolBar(AreaOf(m_prefs.m_dwToolbarState), m_pToolBar);

    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    m_pSplitter->setChildrenCollapsible(false);
    setCentralWidget(m_pSplitter);

    // The actions, the tray and, after Bind, the list view all send their commands through
    // RouteCommand.
    connect(m_pActions, &CCommandActions::commandRequested, this, &CMainWindow::RouteCommand);
    connect(m_pTray.get(), &CTrayIcon::commandRequested, this, &CMainWindow::RouteCommand);
    connect(m_pTray.get(), &CTrayIcon::menuRequested, this, &CMainWindow::RefreshNow);
    // Only the menus found under the menu bar at this point refresh their enabling before they
    // open. A menu added later is not hooked.
    for (QMenu* pMenu : menuBar()->findChildren<QMenu*>())
        connect(pMenu, &QMenu::aboutToShow, this, &CMainWindow::RefreshNow);
    connect(&m_pActions->TrayMenu(), &QMenu::aboutToShow, this, &CMainWindow::RefreshNow);

    // Commands and panes follow the model's pushes; the notification tip follows the
    // rows, shortly after they change.
    m_refreshTimer.setSingleShot(true);
    // A burst of model changes within 50 ms runs RefreshNow once, 50 ms after the first change,
    // because ScheduleRefresh never restarts a running timer.
    m_refreshTimer.setInterval(50);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CMainWindow::RefreshNow);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            OnApplicationInactive();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        // The session ends: a save now, and the close that follows ends the program.
        SaveSettings();
        // With this flag set, closeEvent accepts the close and requests the exit instead of hiding
        // the window.
        m_bSessionEnding = true;
    });
    // The bars take the visibility stored in the settings.
    ApplyBarStates();
}

CMainWindow::~CMainWindow()
{
    // Clears the host link only while it still names this window's alert, so a host set elsewhere
    // since then is left alone.
    if (m_prefs.m_dlgStatus.m_pHost == m_pAlert)
        m_prefs.m_dlgStatus.m_pHost = nullptr;
}

void CMainWindow::Bind(CMainFrame& frame)
{
    m_pFrame = &frame;
    // Both models observe the frame's list and log, and both views are parented to the splitter.
    m_pListModel = std::make_unique<CMonitorTableModel>(frame.GetMonitorList());
    m_pLogModel = std::make_unique<CLogListModel>(frame.GetLogView());
    m_pList = new CMonitorTableView(m_prefs, *m_pListModel, m_pSplitter);
    m_pLog = new CLogListView(*m_pLogModel, m_pSplitter);
    m_pSplitter->addWidget(m_pList);
    m_pSplitter->addWidget(m_pLog);
    // Only the list pane grows when the window resizes; the log keeps its size. The list starts at
    // its stored height, at least 32, and the log at kLogPaneHeight.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 0);
    m_pSplitter->setSizes({std::max(m_prefs.m_nListPaneHeight, 32), kLogPaneHeight});
    connect(m_pList, &CMonitorTableView::commandRequested, this, &CMainWindow::RouteCommand);
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMainWindow::RefreshNow);
    for (QAbstractItemModel* pModel : {static_cast<QAbstractItemModel*>(m_pListModel.get()),
                                       static_cast<QAbstractItemModel*>(m_pLogModel.get())}) {
        // Model changes only schedule a refresh, so a run of row updates costs one refresh.
        connect(pModel, &QAbstractItemModel::dataChanged, this, &CMainWindow::ScheduleRefresh);
        connect(pModel, &QAbstractItemModel::rowsInserted, this, &CMainWindow::ScheduleRefresh);
        connect(pModel, &QAbstractItemModel::modelReset, this, &CMainWindow::ScheduleRefresh);
    }
    setTabOrder(m_pList, m_pLog);
}

void CMainWindow::ShowAtStart()
{
    RestorePlacement();
    const bool bTray = m_pTray->IsAvailable();
    const bool bStartHidden = !m_prefs.m_bWindowVisible;
    // The window starts hidden only when the settings say so and a tray icon exists to bring it
    // back. Otherwise the stored flag is set to visible so that it matches what is shown.
    if (bStartHidden && bTray) {
        if (m_prefs.m_dwOptions & OPT_NOTIFY_HIDDEN)
            m_pTray->ShowStartNotification();
        TrimWorkingSet();
    } else {
        // Without a notification area the window is the only way in.
        m_prefs.m_bWindowVisible = 1;
        // Only kShowMaximized restores maximized; any other stored value shows the window at its
        // normal size.
        if (m_prefs.m_nShowState == kShowMaximized)
            showMaximized();
        else
            show();
        raise();
        activateWindow();
    }
    RefreshNow();
}

void CMainWindow::RestorePlacement()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, m_prefs.m_bOnTop != 0);
    const auto& r = m_prefs.m_rcWindow;
    CRectL rc{r[0], r[1], r[2], r[3]};
    // A stored rectangle with zero width or zero height gets a default size. The window is not
    // moved, and the settings are left unchanged.
    if (rc.right == rc.left || rc.bottom == rc.top) {
        resize(780, 520);
        return;
    }
    std::vector<CScreenArea> screens;
    for (const QScreen* pScreen : QGuiApplication::screens())
        screens.push_back({ToRect(pScreen->geometry()), ToRect(pScreen->availableGeometry())});
    // The stored rectangle is fitted against each screen's full and available geometry, and the
    // fitted result is written back to the settings.
    rc = FitRectToMonitor(rc, screens, m_prefs.m_bOnTop != 0);
    resize(rc.right - rc.left, rc.bottom - rc.top);
    // A Wayland client cannot place its window; the size is all it restores.
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        move(rc.left, rc.top);
    m_prefs.m_rcWindow = {rc.left, rc.top, rc.right, rc.bottom};
}

void CMainWindow::StoreWindowState()
{
    if (m_pList)
        m_pList->StoreColumnWidths();
    // The normal-position rectangle: the frame's position and the window's size.
    QRect normal(pos(), size());
    // While the window is maximized or minimized, normalGeometry() gives the client area, so the
    // frame offset is taken off to match pos(). For example, a frame at (100, 80) and a client at
    // (108, 110) give an offset of (8, 30), so a normal client corner of (208, 130) stores as
    // (200, 100).
    if (isMaximized() || isMinimized()) {
        const QPoint frameOffset = geometry().topLeft() - pos();
        normal = QRect(normalGeometry().topLeft() - frameOffset, normalGeometry().size());
    }
    const std::array<std::int32_t, 4> rc{normal.left(), normal.top(), normal.left() + normal.width(),
                                         normal.top() + normal.height()};
    // A minimized window stores as normal, so the next start shows it normally.
    const std::int32_t nShow = isMaximized() ? kShowMaximized : kShowNormal;
    // The settings are marked modified only when the placement or show state really changed.
    if (rc != m_prefs.m_rcWindow || nShow != m_prefs.m_nShowState) {
        m_prefs.m_rcWindow = rc;
        m_prefs.m_nShowState = nShow;
        m_prefs.m_bModified = 1;
    }
    StoreBarStates();
}

void CMainWindow::SaveSettings()
{
    // With saving off, not even the in-memory settings are updated.
    if (m_prefs.m_bNoSave)
        return;
    StoreWindowState();
    m_prefs.Save();
}

void CMainWindow::Shutdown()
{
    // Does nothing before Bind, and nothing on a second call, since m_pFrame is cleared at the
    // end.
    if (!m_pFrame)
        return;
    StoreWindowState();
    // Set before the sheet closes, so that its finished signal, RouteCommand and RefreshNow all do
    // nothing from here on.
    m_bEnding = true;
    // An open sheet goes as its Cancel does, while the monitor it edits still exists.
    if (m_pSheet) {
        m_pSheet->reject();
        delete m_pSheet;
    }
    m_refreshTimer.stop();
    m_pTray->Hide();
    m_pAlert->hide();
    hide();
    // The views let go of the model's list and log before the model goes.
    delete m_pList;
    delete m_pLog;
    m_pList = nullptr;
    m_pLog = nullptr;
    m_pListModel.reset();
    m_pLogModel.reset();
    m_prefs.m_dlgStatus.m_pHost = nullptr;
    m_pFrame = nullptr;
}

void CMainWindow::ApplyBarStates()
{
    m_pToolBar->setVisible((m_prefs.m_dwToolbarState & kBarVisible) != 0);
    statusBar()->setVisible((m_prefs.m_dwStatusBarState & kBarVisible) != 0);
}

void CMainWindow::StoreBarStates()
{
    // Each state is rebuilt from the live bar. The bits under 0x0F00 carry over, the side comes
    // from the docking area (the status bar always stores bottom), and kBarVisible comes from
    // isVisibleTo. A shown toolbar docked left gives 0x10001000 plus the carried bits.
    const std::uint32_t dwTool = (m_prefs.m_dwToolbarState & 0x0F00) | AlignOf(toolBarArea(m_pToolBar)) |
                                 (m_pToolBar->isVisibleTo(this) ? kBarVisible : 0);
    const std::uint32_t dwStatus = (m_prefs.m_dwStatusBarState & 0x0F00) | kAlignBottom |
                                   (statusBar()->isVisibleTo(this) ? kBarVisible : 0);
    if (dwTool != m_prefs.m_dwToolbarState || dwStatus != m_prefs.m_dwStatusBarState) {
        m_prefs.m_dwToolbarState = dwTool;
        m_prefs.m_dwStatusBarState = dwStatus;
        m_prefs.m_bModified = 1;
    }
}

void CMainWindow::ToggleBar(QWidget& bar)
{
    // isVisibleTo keeps the toggle correct while the window itself is hidden.
    bar.setVisible(!bar.isVisibleTo(this));
    StoreBarStates();
}

void CMainWindow::RouteCommand(unsigned nId)
{
    // Window-level commands are handled here. Any other id reaches the frame only when a frame is
    // bound, the window is not ending and the frame enables that command.
    switch (nId) {
    case ID_APP_EXIT:
        emit exitRequested();
        return;
    case ID_VIEW_TOOLBAR:
        ToggleBar(*m_pToolBar);
        break;
    case ID_VIEW_STATUS_BAR:
        ToggleBar(*statusBar());
        break;
    case ID_HELP:
    case ID_HELP_TRAY:
        ShowHelp();
        break;
    case ID_APP_ABOUT:
        ShowAboutBox(this);
        break;
    case ID_CHECK_UPDATES:
        CheckForUpdates();
        break;
    default:
        if (m_pFrame && !m_bEnding && m_pFrame->IsCommandEnabled(nId))
            m_pFrame->OnCommand(nId);
        break;
    }
    // Each routed command except Exit, handled or not, refreshes the enabling at once.
    RefreshNow();
}

void CMainWindow::OnSecondStart()
{
    if (!m_pFrame || m_bEnding)
        return;
    // A hidden window is shown through the frame's ID_SHOW_WINDOW command. A visible one is only
    // restored and brought forward.
    if (!m_prefs.m_bWindowVisible) {
        m_pFrame->OnCommand(ID_SHOW_WINDOW);
        RefreshNow();
        return;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CMainWindow::ScheduleRefresh()
{
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void CMainWindow::RefreshNow()
{
    // Before Bind and after Shutdown there is no frame to read, so nothing is refreshed.
    if (!m_pFrame || m_bEnding)
        return;
    const bool bStarted = (m_prefs.m_dwOptions & OPT_MONITORING) != 0;
    m_pActions->Refresh(*m_pFrame, m_prefs.m_bWindowVisible != 0, bStarted, m_pToolBar->isVisibleTo(this),
                        statusBar()->isVisibleTo(this));
    m_pPanes->Refresh(*m_pFrame);
    m_pTray->RefreshToolTip();
}

void CMainWindow::SetStateIcon(unsigned nIconId)
{
    const QIcon icon = Icons::StateIcon(nIconId);
    // The same state icon shows in the title bar and in the tray.
    setWindowIcon(icon);
    m_pTray->SetIcon(icon);
}

void CMainWindow::ShowMainWindow(bool bShow)
{
    if (bShow) {
        if (isMinimized())
            showNormal();
        else
            show();
        raise();
        activateWindow();
    } else {
        hide();
        TrimWorkingSet();
    }
    // The refresh is scheduled rather than run, so it merges with nearby model changes into one
    // refresh.
    ScheduleRefresh();
}

void CMainWindow::AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer)
{
    m_prompts.AskYesNo(text, std::move(onAnswer));
}

void CMainWindow::OpenOptions()
{
    // Nothing opens before SetSheetContext or while the window is ending.
    if (m_pSheetContext && !m_bEnding)
        TrackSheet(Sheets::OpenOptionsSheet(this, *m_pSheetContext));
}

void CMainWindow::EditMonitor(CServer& server, std::function<void(bool bOk)> onClosed)
{
    // Nothing opens while another sheet is open (or before the sheets have their
    // context): the edit ends at once, unchanged.
    QDialog* pSheet = m_pSheetContext && !m_bEnding ? Sheets::OpenMonitorSheet(this, *m_pSheetContext, server, onClosed)
                                                    : nullptr;
    // When no sheet opened, onClosed gets false at once, so the caller's edit always completes.
    if (!pSheet) {
        onClosed(false);
        return;
    }
    TrackSheet(pSheet);
}

void CMainWindow::TrackSheet(QDialog* pSheet)
{
    if (!pSheet)
        return;
    // Only the latest sheet is kept. As a QPointer it reads null once the dialog is deleted.
    m_pSheet = pSheet;
    // The enabling is refreshed when the sheet opens and again when it finishes.
    connect(pSheet, &QDialog::finished, this, &CMainWindow::RefreshNow);
    RefreshNow();
}

void CMainWindow::Beep()
{
    QApplication::beep();
}

void CMainWindow::closeEvent(QCloseEvent* pEvent)
{
    // During Shutdown a close simply goes through.
    if (m_bEnding) {
        pEvent->accept();
        return;
    }
    if (m_bSessionEnding || m_prefs.m_bNoSave) {
        // The session ends (or saving is off for good): closing ends the program.
        pEvent->accept();
        emit exitRequested();
        return;
    }
    // In every other case the close box never closes the window: without a tray it minimizes, and
    // with one it hides.
    pEvent->ignore();
    if (!m_pTray->IsAvailable()) {
        // Nowhere to come back from when hidden: the window goes to the task bar instead.
        showMinimized();
        return;
    }
    // The hide is posted, so it runs after this event returns, and only if the window is still
    // marked visible by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_prefs.m_bWindowVisible)
                RouteCommand(ID_SHOW_HIDE);
        },
        Qt::QueuedConnection);
}

void CMainWindow::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    // An empty locale name makes the C library take its locale from the environment again.
    if (pEvent->type() == QEvent::LocaleChange)
        std::setlocale(LC_ALL, "");  // the next log line follows the new settings
}

void CMainWindow::OnApplicationInactive()
{
    // Uses an unsigned tick difference. With kSaveThrottleMs at 300000, a deactivation 200000 ms
    // after the last save does not save, and one 400000 ms after it does.
    const std::uint64_t nNow = m_prefs.m_pClock->TickMs();
    if (nNow - m_nLastDeactivationSave > kSaveThrottleMs) {
        m_nLastDeactivationSave = nNow;
        SaveSettings();
    }
    if (!isVisible())
        TrimWorkingSet();
}

void CMainWindow::ShowHelp()
{
    // The help window deletes itself on close, and the QPointer then reads null, so the next
    // request builds a new one. While it is open, it is only brought forward.
    if (!m_pHelp) {
        m_pHelp = new CHelpWindow(this);
        m_pHelp->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
}

void CMainWindow::CheckForUpdates()
{
    // With no updater set, nothing runs and nothing is shown. A nonzero result is shown as the
    // system error message for that code.
    const int nError = m_fnRunUpdater ? m_fnRunUpdater() : 0;
    if (nError != 0)
        m_prompts.ShowMessage(CSystemErrorException(nError, "OlvarUpdaterAI.exe").GetErrorMessage(),
                              CDataFilePrompts::EIcon::exclamation);
}
