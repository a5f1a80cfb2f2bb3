// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopProgram.h"

#include <QApplication>
#include <csignal>
#include <type_traits>

#include "Version.h"
#include "alerts/DesktopAlertServices.h"
#include "alerts/DlgStatus.h"
#include "app/AppPaths.h"
#include "app/AppSession.h"
#include "app/Updater.h"
#include "qt/Icons.h"
#include "qt/MainWindow.h"
#include "qt/QtLoopDriver.h"
#include "qt/QtPrompts.h"
#include "qt/TrayIcon.h"
#include "qt/sheets/DialogPrompts.h"
#include "qt/sheets/SheetContext.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

namespace {
// The session needs its main window's host when it is made, the window needs the
// session's settings: this host stands in until the window exists.
class CWindowHostRelay final : public CMainFrameHost {
public:
    // Set only once the window exists. Every forward dereferences it, so no call may reach the
    // relay before that assignment.
    CMainWindow* m_pWindow = nullptr;

    void SetStateIcon(unsigned nIconId) override { m_pWindow->SetStateIcon(nIconId); }
    void ShowMainWindow(bool bShow) override { m_pWindow->ShowMainWindow(bShow); }
    void AskYesNo(const std::string& text, std::function<void(bool)> onAnswer) override
    {
        m_pWindow->AskYesNo(text, std::move(onAnswer));
    }
    void OpenOptions() override { m_pWindow->OpenOptions(); }
    void EditMonitor(CServer& server, std::function<void(bool)> onClosed) override
    {
        m_pWindow->EditMonitor(server, std::move(onClosed));
    }
    void Beep() override { m_pWindow->Beep(); }
    void OnStateChanged() override { m_pWindow->OnStateChanged(); }
};
}  // namespace

// The module's entry, found by its name when the program loads the module.
extern "C" int KestrelonRunDesktopProgram(int& argc, char** argv, const CHeadlessApp::COptions& options);
// Compilation fails if this entry's signature differs from DesktopProgram::Entry.
static_assert(std::is_same_v<decltype(KestrelonRunDesktopProgram), DesktopProgram::Entry>);

int KestrelonRunDesktopProgram(int& argc, char** argv, const CHeadlessApp::COptions& options)
{
    // The QApplication must exist before any widget, icon or pixmap is made below.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kestrelon::version::kAppName));
    QApplication::setQuitOnLastWindowClosed(false);  // the close box only hides the window
    QApplication::setWindowIcon(Icons::StateIcon(1000));

    CQtPrompts prompts;
    CWindowHostRelay relay;
    CAppSession::CHosts hosts;
    hosts.pMainWindow = &relay;
    hosts.pPrompts = &prompts;
    // When the session ends, Qt's loop is made to return with exit code 0.
    hosts.fnEnded = [] { QCoreApplication::exit(0); };
    CAppSession::CConfig config;
    config.strCommandLine = options.strCommandLine;
    config.bSignals = false;  // handled below: the window lets go of the model first
    // The session is built before the window, because the window needs its Prefs. The relay is
    // pointed at the window right after.
    CAppSession session(hosts, config);
    CMainWindow window(session.Prefs(), prompts);
    relay.m_pWindow = &window;

    int nExitCode = 0;
    // If Start does not leave the session running, its exit code is returned without showing the
    // window.
    if (session.Start(nExitCode) != CAppSession::EStart::kRunning)
        return nExitCode;
    // The window is bound only after Start succeeds, since it uses the session's main frame.
    window.Bind(*session.MainFrame());
    CUpdater updater(session.Loop(), AppPaths::ProgramFolder());
    // The lambda holds a reference to the updater on this stack frame, so the updater has to
    // outlive every call the window makes to it.
    window.SetUpdater([&updater] { return updater.Run(CUpdater::EKind::kCheckNow); });
    CDialogPrompts sheetPrompts;
    // The sheets get callbacks to show the tray's start notice, save the window settings, and exit
    // through the normal command route.
    CSheetContext sheets{session.Prefs(),
                         *session.MainFrame(),
                         session.Loop(),
                         session.DesktopAlerts()->GetSmtpContext(),
                         sheetPrompts,
                         [&window] { window.Tray().ShowStartNotification(); },
                         [&window] { window.SaveSettings(); },
                         [&window] { window.RouteCommand(ID_APP_EXIT); }};
    window.SetSheetContext(sheets);
    window.ShowAtStart();
    // Prompts are marked as running only after the window has been shown.
    prompts.SetRunning(true);

    // The window shuts down before the session, so it lets go of the model before the session's
    // last save.
    const auto end = [&] {
        window.Shutdown();
        session.Shutdown();  // the last save; ends Qt's loop
    };
    // Queued, so the end runs from the event loop after the signal's emitter has returned, not
    // inside it.
    QObject::connect(&window, &CMainWindow::exitRequested, &app, end, Qt::QueuedConnection);
    // These signals are delivered through the session's loop, not by Qt, and lead to the same end
    // as an exit request.
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        session.Loop().OnSignal(nSignal, end);
    // Declared last, so it is destroyed before the session whose loop it drives.
    CQtLoopDriver driver(session.Loop());
    QApplication::exec();
    // This also covers exec returning by any other path, so both shutdowns run before the window
    // and session are destroyed at the end of this scope.
    end();
    return 0;
}
