// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPAlerts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "persistence/KnownFolders.h"
#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetPrompts.h"
#include "qt/sheets/SheetText.h"
#include "ui/AlertsPage.h"

using namespace SheetText;

namespace {
// String-table ids handed to Str as the filters of the two browse dialogs.
constexpr unsigned kFileFilter = 1104;
constexpr unsigned kSoundFilter = 1105;
// Where the sound browse dialog starts when the sound field is empty.
constexpr const char* kSoundFolder = "/usr/share/sounds";
}  // namespace

// The page object holds the values; the controls only show them, ShowValues copying them in and
// ReadControls copying them back.
CPPAlerts::CPPAlerts(CSheetContext& context, CServer& server)
    : CPPParent(context, "Alerts"), m_pPage(std::make_unique<CAlertsPage>(context.m_prefs, server))
{
    using P = CAlertsPage;
    m_pGlobal = Add(P::IDC_GLOBAL,
                    new QRadioButton("&Global settings (use the following settings with all monitors)", this),
                    "globalSettings");
    m_pLocal = Add(P::IDC_LOCAL,
                   new QRadioButton("&Local settings (use the &following settings with this monitor only)", this),
                   "localSettings");
    m_pShowWindow = Add(P::IDC_SHOW_WINDOW, new QCheckBox("Show the application &window", this), "showWindow");
    m_pMessageBox = Add(P::IDC_MESSAGE_BOX, new QCheckBox("Show a &message box", this), "messageBox");
    m_pPlaySound = Add(P::IDC_PLAY_SOUND, new QCheckBox("Play this &sound file", this), "playSound");
    m_pSoundRepeat = Add(P::IDC_SOUND_REPEAT, new QCheckBox("&Repeatedly", this), "soundRepeat");
    m_pSoundFile = Add(P::IDC_SOUND_FILE, new QLineEdit(this), "soundFile");
    m_pSoundFile->setAccessibleName("Sound file");
    // The browse buttons carry only an icon, so the accessible name and tooltip give them words.
    auto* pSoundBrowse = Add(P::IDC_SOUND_BROWSE, new QPushButton(this), "soundBrowse");
    pSoundBrowse->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    pSoundBrowse->setAccessibleName("Browse for a sound file");
    pSoundBrowse->setToolTip("Browse for a sound file");
    auto* pSoundTest = Add(P::IDC_SOUND_TEST, new QPushButton("Test", this), "soundTest");
    pSoundTest->setAccessibleName("Test the sound");
    m_pOpenFile = Add(P::IDC_OPEN_FILE, new QCheckBox("&Open this file or URL", this), "openFile");
    m_pFileRepeat = Add(P::IDC_FILE_REPEAT, new QCheckBox("R&epeatedly", this), "fileRepeat");
    m_pFile = Add(P::IDC_FILE, new QLineEdit(this), "file");
    m_pFile->setAccessibleName("File or URL");
    auto* pFileBrowse = Add(P::IDC_FILE_BROWSE, new QPushButton(this), "fileBrowse");
    pFileBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    pFileBrowse->setAccessibleName("Browse for a file");
    pFileBrowse->setToolTip("Browse for a file");
    m_pFileTest = Add(P::IDC_FILE_TEST, new QPushButton("Test", this), "fileTest");
    m_pFileTest->setAccessibleName("Test opening the file or URL");
    m_pMailOnBegin = Add(P::IDC_MAIL_ON_BEGIN, new QCheckBox("Send when an alert &begins", this), "mailOnBegin");
    m_pMailOnEnd = Add(P::IDC_MAIL_ON_END, new QCheckBox("Send when an alert e&nds", this), "mailOnEnd");
    // Filling the controls here marks nothing modified: the connections below use clicked and
    // textEdited, which Qt emits for the person's own actions, not for setChecked or setText.
    ShowValues();

    // Both radio buttons end up with the group box as their shared parent, so Qt keeps them
    // exclusive within it.
    auto* pChoice = new QGroupBox("Configuration", this);
    auto* pChoiceLayout = new QVBoxLayout(pChoice);
    pChoiceLayout->addWidget(m_pGlobal);
    pChoiceLayout->addWidget(m_pLocal);

    auto* pActions = new QGroupBox("Actions", this);
    auto* pGrid = new QGridLayout(pActions);
    // The first two rows span all three columns; each repeat box spans the browse and test
    // columns, aligned right above them, and column 0 takes the spare width so the edit fields
    // grow.
    pGrid->addWidget(m_pShowWindow, 0, 0, 1, 3);
    pGrid->addWidget(m_pMessageBox, 1, 0, 1, 3);
    pGrid->addWidget(m_pPlaySound, 2, 0);
    pGrid->addWidget(m_pSoundRepeat, 2, 1, 1, 2, Qt::AlignRight);
    pGrid->addWidget(m_pSoundFile, 3, 0);
    pGrid->addWidget(pSoundBrowse, 3, 1);
    pGrid->addWidget(pSoundTest, 3, 2);
    pGrid->addWidget(m_pOpenFile, 4, 0);
    pGrid->addWidget(m_pFileRepeat, 4, 1, 1, 2, Qt::AlignRight);
    pGrid->addWidget(m_pFile, 5, 0);
    pGrid->addWidget(pFileBrowse, 5, 1);
    pGrid->addWidget(m_pFileTest, 5, 2);
    pGrid->setColumnStretch(0, 1);

    auto* pMail = new QGroupBox("E-mail", this);
    auto* pMailLayout = new QHBoxLayout(pMail);
    pMailLayout->addWidget(m_pMailOnBegin);
    pMailLayout->addWidget(m_pMailOnEnd);
    // The stretch keeps both mail boxes at the left edge.
    pMailLayout->addStretch(1);

    // The page's layout stacks the three groups, and the final stretch keeps them at the top as
    // the sheet grows.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pChoice);
    pLayout->addWidget(pActions);
    pLayout->addWidget(pMail);
    pLayout->addStretch(1);

    // Any change made by the person to a checkbox or field marks the page modified; the sound
    // repeat box first tells the page object, and the radio buttons switch the settings object
    // instead.
    const auto modified = [this] { SetModified(); };
    for (QCheckBox* pBox : {m_pShowWindow, m_pMessageBox, m_pPlaySound, m_pOpenFile, m_pFileRepeat, m_pMailOnBegin,
                            m_pMailOnEnd})
        connect(pBox, &QCheckBox::clicked, this, modified);
    connect(m_pSoundRepeat, &QCheckBox::clicked, this, [this] {
        m_pPage->OnSoundRepeatClicked();
        SetModified();
    });
    connect(m_pSoundFile, &QLineEdit::textEdited, this, modified);
    connect(m_pFile, &QLineEdit::textEdited, this, modified);
    connect(m_pGlobal, &QRadioButton::clicked, this, [this] { OnSettingsChoice(true); });
    connect(m_pLocal, &QRadioButton::clicked, this, [this] { OnSettingsChoice(false); });
    connect(pSoundTest, &QPushButton::clicked, this, [this] { OnTestSound(); });
    connect(m_pFileTest, &QPushButton::clicked, this, [this] { OnTestFile(); });
    // With an empty field, the sound browse starts in the system sound folder and the file browse
    // in the documents folder.
    connect(pSoundBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_pSoundFile, kSoundFilter, QString::fromLatin1(kSoundFolder)); });
    connect(pFileBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_pFile, kFileFilter, Q(CKnownFolders::DocumentsFolder())); });
}

CPPAlerts::~CPPAlerts() = default;

void CPPAlerts::ShowValues()
{
    const CAlertsPage& p = *m_pPage;
    (p.m_bGlobal ? m_pGlobal : m_pLocal)->setChecked(true);
    m_pShowWindow->setChecked(p.m_bShowWindow);
    m_pMessageBox->setChecked(p.m_bMessageBox);
    m_pPlaySound->setChecked(p.m_bPlaySound);
    m_pSoundRepeat->setChecked(p.m_bSoundRepeat);
    m_pSoundFile->setText(Q(p.m_strSoundFile));
    m_pOpenFile->setChecked(p.m_bOpenFile);
    m_pFileRepeat->setChecked(p.m_bFileRepeat);
    m_pFile->setText(Q(p.m_strFile));
    m_pMailOnBegin->setChecked(p.m_bMailOnBegin);
    m_pMailOnEnd->setChecked(p.m_bMailOnEnd);
}

void CPPAlerts::ReadControls()
{
    CAlertsPage& p = *m_pPage;
    // Only the global button is read; the local one is its opposite.
    p.m_bGlobal = m_pGlobal->isChecked();
    p.m_bShowWindow = m_pShowWindow->isChecked();
    p.m_bMessageBox = m_pMessageBox->isChecked();
    p.m_bPlaySound = m_pPlaySound->isChecked();
    p.m_bSoundRepeat = m_pSoundRepeat->isChecked();
    p.m_strSoundFile = S(m_pSoundFile->text());
    p.m_bOpenFile = m_pOpenFile->isChecked();
    p.m_bFileRepeat = m_pFileRepeat->isChecked();
    p.m_strFile = S(m_pFile->text());
    p.m_bMailOnBegin = m_pMailOnBegin->isChecked();
    p.m_bMailOnEnd = m_pMailOnEnd->isChecked();
}

std::optional<CPageError> CPPAlerts::Apply()
{
    // Controls are copied into the page object before it saves; this page always reports no error.
    ReadControls();
    m_pPage->Save();
    return std::nullopt;
}

void CPPAlerts::OnSettingsChoice(bool bGlobal)
{
    // Clicking the radio button already chosen does nothing.
    if (bGlobal == m_pPage->m_bGlobal)
        return;
    // What was typed belongs to the object shown so far; then the sheet applies and the
    // page shows the other object.
    ReadControls();
    m_pPage->BeginSwitch(bGlobal);
    NoteStored();
    SetModified(false);
    PressApply();
    m_pPage->ShowChosenSettings();
    // Last, the controls take the values of the settings object now chosen.
    ShowValues();
}

void CPPAlerts::OnTestSound()
{
    // The test uses what is typed now, not the last saved values; an error comes back as text and
    // is shown.
    ReadControls();
    NoteStored();
    if (const auto error = m_pPage->TestSound())
        ShowError(Q(*error));
}

void CPPAlerts::OnTestFile()
{
    ReadControls();
    NoteStored();
    // The button stays disabled until TestFile's completion runs, so tests do not overlap; the
    // QPointer drops the completion if the page is gone by then, and an empty error string means
    // success.
    m_pFileTest->setEnabled(false);
    m_pPage->TestFile([self = QPointer<CPPAlerts>(this)](const std::string& strError) {
        if (!self)
            return;
        self->m_pFileTest->setEnabled(true);
        if (!strError.empty())
            self->ShowError(Q(strError));
    });
}

void CPPAlerts::Browse(QLineEdit* pEdit, unsigned nFilter, const QString& strEmptyFolder)
{
    CFileRequest request;
    request.strFilter = Str(nFilter);
    request.strProposed = pEdit->text();
    // The current text is proposed as the file name; a field holding "/home/u/a.wav" starts the
    // dialog in "/home/u", and an empty field starts in strEmptyFolder.
    request.strStartFolder = pEdit->text().isEmpty() ? strEmptyFolder : QFileInfo(pEdit->text()).absolutePath();
    // The dialog is parented to the page's window; pEdit is a child of this page, so it is alive
    // whenever self is, and an empty path is a cancel that leaves the field unchanged.
    m_ctx.m_prompts.ChooseFile(window(), request, [self = QPointer<CPPAlerts>(this), pEdit](const QString& strPath) {
        if (!self || strPath.isEmpty())
            return;
        pEdit->setText(strPath);
        self->SetModified();
    });
}
