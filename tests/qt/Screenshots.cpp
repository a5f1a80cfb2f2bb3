// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the windows as a user sees them into PNG files: the main window with its
// monitors all OK, failing and in alert (with log lines), the notification-area menu,
// the alert message and the state icons at 16 px. Run by scripts/screenshots on the
// offscreen platform at each scale factor.
// Usage: kestrelon_screenshots OUTPUT-FOLDER SUFFIX
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "qt/AlertWindow.h"
#include "qt/CommandActions.h"
#include "qt/Icons.h"
#include "qt/WindowFixture.h"
#include "ui/Commands.h"

namespace {
constexpr int kRefused = 10061;
constexpr int kHostNotFound = 11001;

struct CScene : CWindowFixture {
    CScene()
    {
        m_prefs.m_globalServer.m_dwFlags |= SRV_MESSAGE_BOX;
        m_prefs.m_rcWindow = {40, 40, 960, 600};
        m_prefs.m_nListPaneHeight = 220;
        CServer& mail = AddMonitor("mail.example.com", "25", 3);
        mail.m_strDescription = "Mail";
        CServer& web = AddMonitor("www.example.org", "443", 2);
        web.m_strDescription = "Web site";
        CServer& router = AddMonitor("192.168.1.1", "", 3);
        router.m_dwFlags |= SRV_PING;
        router.m_strDescription = "Router";
        router.m_nFrequency = 60000;
        CServer& nas = AddMonitor("nas.local", "445", 5);
        nas.m_strDescription = "Storage in the basement, the one with the blinking light";
        nas.m_dwFlags &= ~SRV_ENABLED;
        AddMonitor("db.internal", "5432", 1).m_strDescription = "Database";
        Create();
        m_pWindow->RouteCommand(ID_START_STOP);
        m_loop.RunNoWait();  // the first tick starts every check; all of them answer
        const auto waiting = m_driver.m_waiting;
        for (CTickleHost* pProbe : waiting)
            if (m_driver.IsWaiting(pProbe))
                m_driver.Finish(pProbe, 0, 12);
        m_pWindow->RefreshNow();
    }
    CServer& Monitor(std::size_t i) { return *std::next(m_prefs.m_listServers.begin(), static_cast<long>(i))->get(); }
};

bool Save(const QPixmap& pixmap, const QString& path)
{
    if (pixmap.save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QPixmap StateIconStrip()
{
    const unsigned ids[] = {1055, 1051, 1054, 1053, 1052, 1056};
    QPixmap strip(6 * 28 + 4, 28);
    strip.fill(QColor(0x2b, 0x2e, 0x33));  // a dark panel, as most trays are
    QPainter painter(&strip);
    for (int i = 0; i < 6; ++i)
        painter.drawPixmap(4 + i * 28, 6, Icons::StateIcon(ids[i]).pixmap(16, 16));
    return strip;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrelon_screenshots OUTPUT-FOLDER SUFFIX\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    const auto path = [&](const char* name) { return dir + QStringLiteral("/%1%2.png").arg(QLatin1String(name), suffix); };
    bool bOk = true;

    CScene scene;
    QTest::qWait(100);  // the log list shows its lines in bursts
    bOk &= Save(scene.m_pWindow->grab(), path("main-ok"));

    scene.m_clock.AdvanceSeconds(65);
    scene.CheckWith(scene.Monitor(0), kRefused);
    scene.CheckWith(scene.Monitor(2), 0);
    QTest::qWait(100);  // the log list shows its lines in bursts
    bOk &= Save(scene.m_pWindow->grab(), path("main-failing"));

    scene.m_clock.AdvanceSeconds(65);
    scene.CheckWith(scene.Monitor(1), kHostNotFound);
    scene.CheckWith(scene.Monitor(1), kHostNotFound);
    scene.m_pWindow->RefreshNow();
    QTest::qWait(100);  // the log list shows its lines in bursts
    bOk &= Save(scene.m_pWindow->grab(), path("main-alert"));

    CAlertWindow& alert = scene.m_pWindow->AlertWindow();
    QTest::qWait(100);  // the log list shows its lines in bursts
    bOk &= Save(alert.grab(), path("alert-window"));

    QMenu& menu = scene.m_pWindow->Actions().TrayMenu();
    scene.m_pWindow->RefreshNow();
    menu.popup(QPoint(200, 200));
    QTest::qWait(100);  // the log list shows its lines in bursts
    bOk &= Save(menu.grab(), path("tray-menu"));
    menu.hide();

    bOk &= Save(StateIconStrip(), path("state-icons"));
    return bOk ? 0 : 1;
}
