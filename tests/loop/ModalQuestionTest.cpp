// SPDX-License-Identifier: GPL-3.0-or-later
// A question that needs a person's answer, asked from inside a pass of our loop (a
// posted task), while the loop runs embedded in Qt's as the desktop program runs it:
// the question is open for a while, and the loop's periodic timer keeps firing all
// along, so checks, mail and signals never wait for a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "app/AppSession.h"
#include "platform/Clock.h"
#include "qt/QtLoopDriver.h"
#include "support/FakeProbeDriver.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

namespace {
// The main window's questions as a Qt face asks them: a message box opened with open(),
// which returns at once; the answer comes back through the completion.
class CQtQuestionHost final : public CMainFrameHost {
public:
    void SetStateIcon(unsigned) override {}
    void ShowMainWindow(bool) override {}
    void AskYesNo(const std::string& text, std::function<void(bool)> onAnswer) override
    {
        m_pBox = new QMessageBox(QMessageBox::Question, "Kestrelon", QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No);
        m_pBox->setObjectName("question");
        m_pBox->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_pBox, &QMessageBox::finished, [this, onAnswer = std::move(onAnswer)](int nResult) {
            m_pBox = nullptr;
            onAnswer(nResult == QMessageBox::Yes);
        });
        m_pBox->open();
    }
    void OpenOptions() override { ++m_nOptions; }
    void EditMonitor(CServer&, std::function<void(bool)> onClosed) override { onClosed(false); }
    void Beep() override {}

    QMessageBox* m_pBox = nullptr;
    int m_nOptions = 0;
};

TEST(ModalQuestionTest, LoopTimerKeepsFiringWhileAQuestionFromAPostedTaskIsOpen)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "kestrelon_modal_question_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    CTempDir dir;
    CEventLoop loop;
    CSystemClock clock;
    CFakeProbeDriver probes;
    CRecordingServices services;
    CQtQuestionHost host;
    CAppSession::CHosts hosts;
    hosts.pMainWindow = &host;
    hosts.pAlertWindow = &services;
    CAppSession session(hosts, TestSessionConfig(dir.Path(), loop, clock, &probes, &services));
    session.Prefs().SetDefaults();  // connection by pilot server, which has no host yet
    session.OpenMainFrame();
    CQtLoopDriver driver(loop);

    int nTicks = 0;
    ASSERT_TRUE(loop.SetTimer(7, 10, [&nTicks] { ++nTicks; }));
    // Start, with the pilot server incomplete, asks whether to open the Options.
    loop.Post([&session] { session.MainFrame()->OnCommand(ID_START); });

    int nTicksAtOpen = -1;
    int nTicksWhileOpen = 0;
    QElapsedTimer open;
    QTimer person;  // looks at the screen every 20 ms; answers Yes after 300 ms
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!host.m_pBox)
            return;
        if (nTicksAtOpen < 0) {
            nTicksAtOpen = nTicks;
            open.start();
        } else if (open.elapsed() >= 300) {
            nTicksWhileOpen = nTicks - nTicksAtOpen;
            host.m_pBox->button(QMessageBox::Yes)->click();
            person.stop();
        }
    });
    person.start(20);
    QElapsedTimer limit;
    limit.start();
    while (host.m_nOptions == 0 && limit.elapsed() < 10000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    loop.KillTimer(7);

    ASSERT_GE(nTicksAtOpen, 0) << "the question never opened";
    // About 30 periods passed while it was open; a blocked loop would show none.
    EXPECT_GE(nTicksWhileOpen, 10);
    EXPECT_EQ(host.m_nOptions, 1) << "the answer Yes opens the Options";
    EXPECT_EQ(session.Prefs().m_dwOptions & OPT_MONITORING, 0u) << "monitoring was not started";
}
}  // namespace
