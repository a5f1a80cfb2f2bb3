// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop face with 1000 monitors against a bare Qt Widgets program with the same
// window parts (menu bar, toolbar, four status panes, a splitter with a 1000-row table
// and a log list, a notification-area icon), each started as a fresh process in the
// same run on the offscreen platform:
//  - start to first paint (from the moment the process is started);
//  - resident memory one second after the first paint;
//  - CPU used with the window hidden over 20 s (monitoring started, nothing due).
// Usage: GuiFootprintBench [rounds]   (default 5)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QAbstractTableModel>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MonitorCore.h"
#include "qt/MainWindow.h"
#include "qt/QtLoopDriver.h"
#include "qt/QtPrompts.h"

// The children are started with this environment, so they inherit the QT_QPA_PLATFORM value that
// main sets before spawning them.
extern char** environ;

namespace {
// Both the length of the CPU window in MeasureIdle and the divisor that turns CPU seconds into a
// percentage of one core.
constexpr int kIdleSeconds = 20;

// The monotonic clock is shared by all processes on the machine, so a time the child prints can be
// compared with one the parent took. For example, 12 s and 500000000 ns give 12500.0 ms.
double MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Reads /proc/self/status one token at a time, skipping the rest of each line that is not VmRSS.
// It returns the value in kB, or 0 if that line is never found.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long nKb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> nKb;
            break;
        }
        status.ignore(4096, '\n');
    }
    return nKb;
}

// User plus system CPU time of the whole process, in seconds. For example, 1 s 200000 µs of user
// time and 0 s 300000 µs of system time give 1.5.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reports the first paint of a widget (as a monotonic time) and, a second later, the
// resident memory; then ends the program.
class CFirstPaint final : public QObject {
public:
    // The filter sees only events sent to this widget itself, so the time reported is the widget's
    // own first paint.
    explicit CFirstPaint(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // m_bSeen makes only the first paint print a time and arm the exit timer; later paints
        // pass through untouched.
        if (pEvent->type() == QEvent::Paint && !m_bSeen) {
            m_bSeen = true;
            std::printf("paint %.3f\n", MonotonicMs());
            // The timer ends QApplication::exec with 0, so RunOurs or RunBare returns and the
            // child exits after printing both lines.
            QTimer::singleShot(1000, [] {
                std::printf("rss %ld\n", ResidentKb());
                QCoreApplication::exit(0);
            });
        }
        // Passing the event on to the base class lets the paint go ahead as usual.
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    bool m_bSeen = false;
};

// With the window hidden and nothing to do, the CPU the process uses over a while.
void MeasureIdle()
{
    // Measuring starts 3 s after the loop begins, so start-up work is left out. For example, 0.02
    // CPU seconds over the 20 s window gives 0.02 / 20 × 100 = 0.1 % of a core.
    QTimer::singleShot(3000, [] {
        const double dStart = CpuSeconds();
        QTimer::singleShot(kIdleSeconds * 1000, [dStart] {
            std::printf("cpu %.4f\n", (CpuSeconds() - dStart) / kIdleSeconds * 100);
            QCoreApplication::exit(0);
        });
    });
}

int RunOurs(bool bIdle)
{
    CQtPrompts prompts;
    std::unique_ptr<CMainWindow> pWindow;
    // pWindow is dereferenced right after this statement, so the code relies on the core calling
    // this factory while it is being constructed.
    CCore core(false, 9, [&](CAppPrefs& prefs) {
        if (bIdle) {
            // Monitoring runs, but every monitor was checked a moment ago.
            prefs.m_dwOptions |= OPT_MONITORING;
            for (auto& s : prefs.m_listServers) {
                s->m_dtLastCheck = prefs.m_pClock->Now();
                // With every monitor checked just now and this frequency, monitoring runs but no
                // check comes due during the measurement.
                s->m_nFrequency = 3600000;
            }
        }
        pWindow = std::make_unique<CMainWindow>(prefs, prompts);
        return pWindow.get();
    });
    pWindow->Bind(*core.frame);
    // The driver embeds the core's loop in Qt's loop and has to live until exec returns.
    CQtLoopDriver driver(core.loop);
    // pPaint is declared outside the branch so the filter stays alive through exec.
    std::unique_ptr<CFirstPaint> pPaint;
    if (bIdle)
        MeasureIdle();
    else
        pPaint = std::make_unique<CFirstPaint>(*pWindow);
    pWindow->ShowAtStart();
    // In the idle run the window is shown as at start-up and then hidden, matching RunBare's show
    // and hide.
    if (bIdle)
        pWindow->ShowMainWindow(false);
    const int rc = QApplication::exec();
    // pWindow is declared before core, so without this reset it would be destroyed after the core.
    // Shutdown and Destroy run first, while both still exist.
    pWindow->Shutdown();
    core.frame->Destroy();
    pWindow.reset();
    return rc;
}

// The bare program's table: six texts per row kept in memory, a check box and an icon in
// the first column.
class CBareTable final : public QAbstractTableModel {
public:
    // The icon is fetched once, and data returns it for every row.
    CBareTable() : m_icon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton))
    {
        for (int r = 0; r < kMonitors; ++r)
            m_rows.push_back({QString::fromStdString(Address(r)), QStringLiteral("80"), QStringLiteral("Description"),
                              QStringLiteral("5"), QStringLiteral("0000/0001"), QStringLiteral("0000/0000")});
    }
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 6; }
    // Column 0 answers three roles: its text, a checked box and the icon. The other columns answer
    // only the display role.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return Qt::Checked;
        if (index.column() == 0 && role == Qt::DecorationRole)
            return m_icon;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex&) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

private:
    QIcon m_icon;
    std::vector<std::array<QString, 6>> m_rows;
};

// Builds window parts comparable to the main window: five menus of five actions, twelve toolbar
// buttons, four permanent status labels, a split table and log, and a tray icon.
int RunBare(bool bIdle)
{
    QMainWindow window;
    QStyle* pStyle = window.style();
    for (const char* title : {"&Application", "&Monitor", "&View", "&Tools", "&Help"}) {
        QMenu* pMenu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 5; ++i)
            pMenu->addAction(QStringLiteral("Item %1").arg(i))->setShortcut(QKeySequence(Qt::Key_F5 + i));
    }
    QToolBar* pTools = window.addToolBar(QStringLiteral("Toolbar"));
    for (int i = 0; i < 12; ++i)
        pTools->addAction(pStyle->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Button %1").arg(i));
    for (const char* text : {"1000/1000", "Stopped", "Inactive", "Idle"})
        window.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(text)));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    CBareTable table;
    QStringListModel log(QStringList(100, QStringLiteral("2026-12-07 12:00:00: 127.0.0.1:80 - OK")));
    auto* pSplitter = new QSplitter(Qt::Vertical);
    auto* pTable = new QTableView;
    pTable->setModel(&table);
    auto* pLog = new QListView;
    pLog->setModel(&log);
    pSplitter->addWidget(pTable);
    pSplitter->addWidget(pLog);
    window.setCentralWidget(pSplitter);
    QSystemTrayIcon tray(pStyle->standardIcon(QStyle::SP_ComputerIcon));
    tray.show();
    window.resize(780, 520);
    std::unique_ptr<CFirstPaint> pPaint;
    if (bIdle)
        MeasureIdle();
    else
        pPaint = std::make_unique<CFirstPaint>(window);
    window.show();
    if (bIdle)
        window.hide();
    return QApplication::exec();
}

// A paint time or CPU value of -1 means the child's output lacked that line.
struct CResult {
    double dPaintMs = -1;
    long nRssKb = 0;
    double dCpu = -1;
};

// Captures the child's stdout through a pipe. dStart is taken just before posix_spawn, so the
// paint time covers the whole process start.
CResult RunChild(const char* pszSelf, const char* pszMode)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* argv[] = {const_cast<char*>(pszSelf), const_cast<char*>(pszMode), nullptr};
    const double dStart = MonotonicMs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, pszSelf, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read loop below would never see
    // end-of-file after the child exits.
    close(pipeFds[1]);
    CResult result;
    if (rc != 0)
        return result;
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    double dPaint = 0;
    // For example, "paint 12500.000" in the output with dStart = 12300 gives 200 ms.
    if (const auto at = output.find("paint "); at != std::string::npos && std::sscanf(output.c_str() + at, "paint %lf", &dPaint) == 1)
        result.dPaintMs = dPaint - dStart;
    if (const auto at = output.find("rss "); at != std::string::npos)
        std::sscanf(output.c_str() + at, "rss %ld", &result.nRssKb);
    if (const auto at = output.find("cpu "); at != std::string::npos)
        std::sscanf(output.c_str() + at, "cpu %lf", &result.dCpu);
    return result;
}

// Takes the upper middle element for even sizes, so {1, 2, 3, 4} gives 3. An empty vector gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    // An offscreen platform is set only when none was chosen. The spawned children inherit it.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    // These four arguments mark a spawned child. Any other argument is read as the round count.
    if (mode == "ours" || mode == "ours-idle" || mode == "bare" || mode == "bare-idle") {
        QApplication app(argc, argv);
        const bool bIdle = mode.ends_with("-idle");
        return mode.starts_with("ours") ? RunOurs(bIdle) : RunBare(bIdle);
    }
    // A non-numeric argument gives 0 from atoi, which std::max raises to 1 round.
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> oursPaint, barePaint, oursRss, bareRss;
    for (int i = 0; i < nRounds; ++i) {
        const CResult ours = RunChild(argv[0], "ours");
        const CResult bare = RunChild(argv[0], "bare");
        oursPaint.push_back(ours.dPaintMs);
        barePaint.push_back(bare.dPaintMs);
        // kB to MB.
        oursRss.push_back(static_cast<double>(ours.nRssKb) / 1024);
        bareRss.push_back(static_cast<double>(bare.nRssKb) / 1024);
    }
    // Each idle run lasts at least 23 s (3 s of settling plus the window), so it is run once
    // rather than once per round.
    const CResult oursIdle = RunChild(argv[0], "ours-idle");
    const CResult bareIdle = RunChild(argv[0], "bare-idle");
    std::printf("start to first paint, medians of %d: ours %.1f ms, bare Qt program %.1f ms, ratio %.2f\n", nRounds,
                Median(oursPaint), Median(barePaint), Median(oursPaint) / Median(barePaint));
    std::printf("resident memory 1 s after: ours %.1f MB, bare Qt program %.1f MB, ratio %.2f\n", Median(oursRss),
                Median(bareRss), Median(oursRss) / Median(bareRss));
    std::printf("CPU with the window hidden over %d s: ours %.3f %%, bare Qt program %.3f %% of a core\n", kIdleSeconds,
                oursIdle.dCpu, bareIdle.dCpu);
    return 0;
}
