// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPMaintenance.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppPaths.h"
#include "app/Updater.h"
#include "qt/sheets/PropertySheet.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetPrompts.h"
#include "qt/sheets/SheetText.h"
#include "settings/AppPrefs.h"
#include "ui/MaintenancePage.h"

using namespace SheetText;

namespace {
// These ids are passed to Str for the data-file filter and the restore question.
constexpr unsigned kDataFilter = 1195;
constexpr unsigned kRestoreQuestion = 1196;

// Row 0 holds wrapping text spanning nColumn + 1 columns, and the buttons fill row 1 from column 0
// on. The column after the buttons stretches. For example, two buttons take columns 0 and 1, the
// text spans 3 columns, and column 2 stretches.
QGroupBox* Group(const QString& strTitle, const QString& strText, std::initializer_list<QPushButton*> buttons,
                 QWidget* pParent)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    auto* pGrid = new QGridLayout(pGroup);
    auto* pText = new QLabel(strText, pGroup);
    pText->setWordWrap(true);
    int nColumn = 0;
    for (QPushButton* pButton : buttons) {
        // Buttons arrive without a parent and are reparented to the group. A hidden button still
        // uses up a column index.
        pButton->setParent(pGroup);
        pGrid->addWidget(pButton, 1, nColumn++);
    }
    pGrid->addWidget(pText, 0, 0, 1, nColumn + 1);
    pGrid->setColumnStretch(nColumn, 1);
    return pGroup;
}
}  // namespace

CPPMaintenance::CPPMaintenance(CSheetContext& context)
    : CPPParent(context, "Maintenance"), m_pPage(std::make_unique<CMaintenancePage>())
{
    using P = CMaintenancePage;
    // A failed Init does not stop construction. Its message is kept for InitError.
    if (const auto error = m_pPage->Init(context.m_prefs))
        m_strInitError = Q(*error);
    // These buttons are created without a parent; Group reparents them into their boxes.
    auto* pConfigure = Add(P::IDC_CONFIGURE_UPDATES, new QPushButton("Con&figure Updates..."), "configureUpdates");
    auto* pCheck = Add(P::IDC_CHECK_UPDATES, new QPushButton("Check for &Updates"), "checkUpdates");
    auto* pBackUp = Add(P::IDC_BACK_UP, new QPushButton("&Back Up Data File..."), "backUp");
    auto* pRestore = Add(P::IDC_RESTORE, new QPushButton("&Restore Data File..."), "restore");
    // Present but never shown, as it always was.
    auto* pOpenLocation = Add(P::IDC_OPEN_LOCATION, new QPushButton("&Open File Location"), "openLocation");
    pOpenLocation->hide();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(
        Group("Updates", "Keep Kestrelon updated with the latest features.", {pConfigure, pCheck}, this));
    pLayout->addWidget(Group("Data file", "Kestrelon monitors and settings are stored in the data file.",
                             {pBackUp, pRestore, pOpenLocation}, this));
    pLayout->addStretch(1);

    connect(pConfigure, &QPushButton::clicked, this, [this] { RunUpdater(true); });
    connect(pCheck, &QPushButton::clicked, this, [this] { RunUpdater(false); });
    connect(pBackUp, &QPushButton::clicked, this, [this] { OnBackUp(); });
    connect(pRestore, &QPushButton::clicked, this, [this] { OnRestore(); });
}

CPPMaintenance::~CPPMaintenance() = default;

void CPPMaintenance::RunUpdater(bool bConfigure)
{
    // A new updater is made on each click. Run returns an errno-style code, and only a nonzero
    // code is reported.
    const CUpdater updater(m_ctx.m_loop, AppPaths::ProgramFolder());
    // Only the configure kind is given the top-level window's native id.
    const int nErrno = bConfigure ? updater.Run(CUpdater::EKind::kConfigure, window()->winId())
                                  : updater.Run(CUpdater::EKind::kCheckNow);
    // The message is built from the code and the updater's file name.
    if (nErrno != 0)
        ShowError(Q(CMaintenancePage::UpdaterError(nErrno, CUpdater::kFileName)));
}

void CPPMaintenance::OnBackUp()
{
    CFileRequest request;
    request.eMode = CFileRequest::EMode::kSave;
    request.strFilter = Str(kDataFilter);
    request.strDefaultSuffix = "dat";
    // BackUpFolder is called with true here and with false in OnRestore.
    request.strStartFolder = Q(CMaintenancePage::BackUpFolder(m_ctx.m_prefs, true));
    request.strProposed = Q(CMaintenancePage::ProposedName());
    // The page may be gone by the time the dialog answers, and an empty path means cancelled.
    m_ctx.m_prompts.ChooseFile(window(), request, [self = QPointer<CPPMaintenance>(this)](const QString& strPath) {
        if (!self || strPath.isEmpty())
            return;
        CSheetContext& ctx = self->m_ctx;
        // Settings are saved through the context's hook when one is set. Otherwise the prefs save
        // themselves unless m_bNoSave is on. BackUp receives this as a callable, so when saving
        // happens relative to the copy is up to BackUp.
        const auto save = [&ctx] {
            if (ctx.m_fnSaveSettings) {
                ctx.m_fnSaveSettings();
            } else if (!ctx.m_prefs.m_bNoSave) {
                ctx.m_prefs.Save();
            }
        };
        // Only a failure is reported; a successful backup shows nothing.
        if (const auto error = self->m_pPage->BackUp(ctx.m_prefs, save, S(strPath)))
            self->ShowError(Q(*error));
    });
}

void CPPMaintenance::OnRestore()
{
    // No mode is set here, unlike the backup's kSave, and no name is proposed.
    CFileRequest request;
    request.strFilter = Str(kDataFilter);
    request.strDefaultSuffix = "dat";
    request.strStartFolder = Q(CMaintenancePage::BackUpFolder(m_ctx.m_prefs, false));
    // There are two asynchronous steps: the file choice, then OK or Cancel. self and strPath are
    // copied into the inner callback, and self is checked again there because the page can be
    // deleted between the two.
    m_ctx.m_prompts.ChooseFile(window(), request, [self = QPointer<CPPMaintenance>(this)](const QString& strPath) {
        if (!self || strPath.isEmpty())
            return;
        self->m_ctx.m_prompts.AskOkCancel(
            self->window(), Str(kRestoreQuestion), CSheetPrompts::EIcon::kInformation, [self, strPath](bool bOk) {
                if (!self || !bOk)
                    return;
                CSheetContext& ctx = self->m_ctx;
                // Restore is static and uses only the prefs and the path, not m_pPage.
                if (const auto error = CMaintenancePage::Restore(ctx.m_prefs, S(strPath))) {
                    self->ShowError(Q(*error));
                    return;
                }
                // Nothing of this run may overwrite the restored file: the sheet goes as
                // Cancel does, then the program ends.
                if (self->m_pSheet)
                    self->m_pSheet->CloseAsCancel();
                // The exit hook is optional; without it, only the sheet is closed here.
                if (ctx.m_fnExitProgram)
                    ctx.m_fnExitProgram();
            });
    });
}
