// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPLogging.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ShellOpener.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetPrompts.h"
#include "qt/sheets/SheetText.h"
#include "ui/LogPage.h"
#include "ui/MainFrame.h"

using namespace SheetText;

namespace {
// This id is passed to Str for the browse dialog's filter text.
constexpr unsigned kLogFilter = 1181;
}  // namespace

// The page model is loaded from the prefs once. m_pPage then holds the working values, which
// ReadControls updates before each Apply.
CPPLogging::CPPLogging(CSheetContext& context)
    : CPPParent(context, "Log"),
      m_pPage(std::make_unique<CLogPage>(CLogPage::Load(context.m_prefs))),
      m_pOpener(std::make_unique<CShellOpener>(context.m_loop))
{
    using P = CLogPage;
    m_pLogWindow = Add(P::IDC_LOG_WINDOW, new QCheckBox("Log events to the log &window", this), "logWindow");
    m_pLogWindow->setChecked(m_pPage->m_bLogWindow);
    m_pCapacity = Add(P::IDC_CAPACITY, new QSpinBox(this), "capacity");
    m_pCapacity->setRange(0, static_cast<int>(P::kMaxCapacity));
    // A typed value outside the range is corrected to the nearest bound when editing ends, so it
    // never exceeds kMaxCapacity.
    m_pCapacity->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The capacity is kept as text in the page. It is converted for the spin box here and read
    // back with cleanText in ReadControls.
    m_pCapacity->setValue(std::stoi(m_pPage->m_strCapacity));
    m_pLogToFile = Add(P::IDC_LOG_TO_FILE, new QCheckBox("Log events to this &file", this), "logToFile");
    m_pPath = Add(P::IDC_PATH, new QLineEdit(this), "logPath");
    m_pPath->setAccessibleName("Log file");
    // Wide enough for a path in the data folder.
    m_pPath->setMinimumWidth(m_pPath->fontMetrics().averageCharWidth() * 48);
    auto* pBrowse = Add(P::IDC_BROWSE, new QPushButton(this), "logBrowse");
    // The button has only an icon, so its accessible name and tooltip carry its meaning.
    pBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    pBrowse->setAccessibleName("Browse for the log file");
    pBrowse->setToolTip("Browse for the log file");
    m_pView = Add(P::IDC_VIEW, new QPushButton("&View...", this), "logView");
    // OnActivated also calls this, to refill only the file settings after reloading them.
    ShowFileSettings();

    auto* pWindowGroup = new QGroupBox("Log window", this);
    auto* pWindowGrid = new QGridLayout(pWindowGroup);
    pWindowGrid->addWidget(m_pLogWindow, 0, 0, 1, 4);
    pWindowGrid->addWidget(BuddyLabel("Ca&pacity: ", m_pCapacity, this), 1, 0);
    pWindowGrid->addWidget(m_pCapacity, 1, 1);
    pWindowGrid->addWidget(new QLabel("lines", this), 1, 2);
    pWindowGrid->setColumnStretch(3, 1);
    auto* pFileGroup = new QGroupBox("Log file", this);
    auto* pFileGrid = new QGridLayout(pFileGroup);
    pFileGrid->addWidget(m_pLogToFile, 0, 0, 1, 3);
    pFileGrid->addWidget(m_pPath, 1, 0);
    pFileGrid->addWidget(pBrowse, 1, 1);
    pFileGrid->addWidget(m_pView, 1, 2);
    pFileGrid->setColumnStretch(0, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pWindowGroup);
    pLayout->addWidget(pFileGroup);
    pLayout->addStretch(1);

    const auto modified = [this] { SetModified(); };
    connect(m_pLogWindow, &QCheckBox::clicked, this, modified);
    connect(m_pLogToFile, &QCheckBox::clicked, this, modified);
    // The value was set before this connect, so loading the page does not mark it.
    connect(m_pCapacity, &QSpinBox::textChanged, this, modified);
    // textEdited ignores setText, so neither ShowFileSettings nor OnBrowse marks the page through
    // this; OnBrowse marks it itself.
    connect(m_pPath, &QLineEdit::textEdited, this, modified);
    connect(pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pView, &QPushButton::clicked, this, [this] { OnView(); });
}

CPPLogging::~CPPLogging() = default;

void CPPLogging::ShowFileSettings()
{
    m_pLogToFile->setChecked(m_pPage->m_bLogToFile);
    m_pPath->setText(Q(m_pPage->m_strPath));
    // Moves the view to the start of the path, so the beginning of a long path is visible.
    m_pPath->setCursorPosition(0);
}

void CPPLogging::OnActivated()
{
    // File logging may have been switched off after an error since the page was filled;
    // what the user changed and has not applied stays.
    if (IsModified())
        return;
    // Only the file settings are reloaded into m_pPage; the log window settings stay as first
    // loaded.
    m_pPage->ReloadFileSettings(m_ctx.m_prefs);
    ShowFileSettings();
}

void CPPLogging::ReadControls()
{
    m_pPage->m_bLogWindow = m_pLogWindow->isChecked();
    // cleanText gives the number without prefix or suffix. It stays text so that Validate can
    // apply its own rules.
    m_pPage->m_strCapacity = S(m_pCapacity->cleanText());
    m_pPage->m_bLogToFile = m_pLogToFile->isChecked();
    m_pPage->m_strPath = S(m_pPath->text());
}

std::optional<CPageError> CPPLogging::Apply()
{
    ReadControls();
    if (auto error = m_pPage->Validate())
        return error;
    // Save is given the main frame's log view as well as the prefs.
    m_pPage->Save(m_ctx.m_prefs, &m_ctx.m_frame.GetLogView());
    return std::nullopt;
}

void CPPLogging::OnBrowse()
{
    CFileRequest request;
    // The file is chosen in save mode with a default suffix of log, and the current path is
    // proposed.
    request.eMode = CFileRequest::EMode::kSave;
    request.strFilter = Str(kLogFilter);
    request.strDefaultSuffix = "log";
    request.strProposed = m_pPath->text();
    // With an empty path no start folder is set. Otherwise the start folder is the absolute folder
    // of the typed path.
    if (!m_pPath->text().isEmpty())
        request.strStartFolder = QFileInfo(m_pPath->text()).absolutePath();
    m_ctx.m_prompts.ChooseFile(window(), request, [self = QPointer<CPPLogging>(this)](const QString& strPath) {
        // The dialog answers later, and the page may be deleted by then. An empty path means no
        // file was chosen.
        if (!self || strPath.isEmpty())
            return;
        self->m_pPath->setText(strPath);
        // setText raises no textEdited, so the page is marked here.
        self->SetModified();
    });
}

void CPPLogging::OnView()
{
    // The button is disabled so that View cannot be started twice. The callback re-enables it
    // whether or not an error came back.
    m_pView->setEnabled(false);
    // The opener is owned by this page and lent to View for the length of the call.
    m_pPage->View(*m_pOpener, [self = QPointer<CPPLogging>(this)](const std::string& strError) {
        if (!self)
            return;
        self->m_pView->setEnabled(true);
        if (!strError.empty())
            self->ShowError(Q(strError));
    });
}
