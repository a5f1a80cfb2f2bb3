// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every page of the monitor property sheet and of the Options sheet, and the
// e-mail preview, to PNG files, as a user would see them (with sample settings):
//   kestrelon_render_sheets <output folder>
// QT_SCALE_FACTOR=2 renders them at twice the size.
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>

#include "SheetWorld.h"
#include "qt/sheets/Sheets.h"

namespace {
// Pending events are processed first so that layout and painting catch up with the last change
// before the grab. Each written path is printed on stdout and each failure goes to stderr.
bool Save(QWidget* pWindow, const QString& strPath)
{
    QApplication::processEvents();
    if (!pWindow->grab().save(strPath)) {
        std::fprintf(stderr, "render-sheets: cannot write %s\n", qPrintable(strPath));
        return false;
    }
    std::printf("%s\n", qPrintable(strPath));
    return true;
}

bool RenderPages(QDialog* pSheet, const QString& strFolder, const QString& strPrefix)
{
    auto* pTabs = pSheet->findChild<QTabWidget*>("pages");
    // Sizing the dialog once, before the loop, gives every page's image the same size.
    pSheet->adjustSize();
    bool bOk = true;
    for (int i = 0; i < pTabs->count(); ++i) {
        pTabs->setCurrentIndex(i);
        // The file name comes from the tab text: lower case, mnemonic ampersands removed, spaces
        // turned into dashes. For example, a third tab titled "E-&mail Alerts" under prefix
        // monitor becomes monitor-3-e-mail-alerts.png.
        QString name = pTabs->tabText(i).toLower().remove('&');
        name.replace(' ', '-');
        // Save runs before the && so that a failed page does not stop the remaining pages from
        // being rendered.
        bOk = Save(pSheet, QString("%1/%2-%3-%4.png").arg(strFolder, strPrefix).arg(i + 1).arg(name)) && bOk;
    }
    return bOk;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    CWorld world;
    CServer& server = world.AddMonitor("mail.example.com", "25 smtp");
    server.m_strDescription = "Mail server";
    server.m_listSounds.GetHead()->m_strFile = "/usr/share/sounds/alsa/Front_Center.wav";
    world.m_prefs.m_dwOptions &= ~OPT_GLOBAL_ALERTS;
    world.m_prefs.m_email.m_strServer = "smtp.example.com:587";
    world.m_prefs.m_email.m_strFrom = "kestrelon@example.com";
    world.m_prefs.m_email.m_strTo = "ops@example.com; oncall@example.com";
    world.m_prefs.m_email.m_dwFlags |= EMAIL_AUTH;
    world.m_prefs.m_email.m_strUser = "kestrelon";
    world.m_prefs.m_email.m_strPassword = "secret";
    world.m_prefs.m_log.m_strPath = "/home/user/.local/share/Olvar Zavodivov/Kestrelon/Kestrelon.log";
    world.m_prefs.m_globalServer.m_strHost = "www.example.com";
    world.m_prefs.m_globalServer.m_strPort = "80 http";
    world.m_prefs.m_nConnectionType = CONN_PILOT;
    world.m_frame.Create();

    bool bOk = true;
    QDialog* pSheet = Sheets::OpenMonitorSheet(nullptr, world.m_context, server);
    bOk = RenderPages(pSheet, folder, "monitor") && bOk;
    pSheet->findChild<QTabWidget*>("pages")->setCurrentIndex(2);
    // Clearing the recorded messages leaves only those produced by the preview click below.
    world.m_prompts.m_messages.clear();
    pSheet->findChild<QAbstractButton*>("preview")->click();
    // If no preview window was found, nothing is saved and the result is not marked as failed.
    if (auto* pPreview = pSheet->findChild<QDialog*>("previewWindow"))
        bOk = Save(pPreview, folder + "/monitor-preview.png") && bOk;
    // Rejecting closes the sheet without applying its changes. Processing events lets it close
    // before the Options sheet opens.
    pSheet->reject();
    QApplication::processEvents();

    QDialog* pOptions = Sheets::OpenOptionsSheet(nullptr, world.m_context);
    bOk = RenderPages(pOptions, folder, "options") && bOk;
    pOptions->reject();
    // The exit code is 1 when any image could not be written and 2 on wrong usage.
    return bOk ? 0 : 1;
}
