// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPEmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/sheets/SheetContext.h"
#include "qt/sheets/SheetText.h"
#include "settings/AppPrefs.h"
#include "ui/EmailPage.h"

using namespace SheetText;

namespace {
// The composed message in a window of its own that can be read, selected and copied
// but not changed.
void ShowPreview(QWidget* pParent, const QString& strText)
{
    // The dialog is parented to pParent and deletes itself when closed, so no pointer to it is
    // kept. open() shows it window-modal and returns at once, without running a nested event loop.
    auto* pWindow = new QDialog(pParent);
    pWindow->setObjectName("previewWindow");
    pWindow->setWindowTitle("E-mail Preview");
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    auto* pText = new QPlainTextEdit(strText, pWindow);
    pText->setObjectName("previewText");
    pText->setReadOnly(true);
    pText->setAccessibleName("Composed message");
    pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, pWindow);
    // Close has the reject role, so it emits rejected. reject() ends the dialog, and
    // WA_DeleteOnClose then deletes it.
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pWindow, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(pWindow);
    pLayout->addWidget(pText);
    pLayout->addWidget(pButtons);
    // The size is in font units: 70 average characters wide and 18 lines tall. For example, a
    // 7-pixel average width and a 16-pixel line height give 490 by 288.
    pWindow->resize(pWindow->fontMetrics().averageCharWidth() * 70, pWindow->fontMetrics().height() * 18);
    pWindow->open();
}
}  // namespace

CPPEmail::CPPEmail(CSheetContext& context, CServer& server)
    : CPPParent(context, "E-mail Alerts Setup"), m_server(server)
{
    using P = CEmailPage;
    // The controls are filled from a page built from the stored e-mail settings. ReadControls
    // builds the same type back from the controls, so the two directions must stay in step.
    const CEmailPage page = P::FromEmail(context.m_prefs.m_email);
    m_pFrom = Add(P::IDC_FROM, new QLineEdit(Q(page.m_strFrom), this), "from");
    m_pTo = Add(P::IDC_TO, new QLineEdit(Q(page.m_strTo), this), "to");
    m_pSubject = Add(P::IDC_SUBJECT, new QLineEdit(Q(page.m_strSubject), this), "subject");
    // The body passes through BodyForEditor on the way in and BodyFromEditor in ReadControls, so
    // the editor shows a converted form of the stored body.
    m_pBody = Add(P::IDC_BODY, new QPlainTextEdit(Q(P::BodyForEditor(page.m_strBody)), this), "body");
    // Without this, Tab would insert a tab character and keep keyboard focus inside the body
    // editor.
    m_pBody->setTabChangesFocus(true);
    m_pServer = Add(P::IDC_SERVER, new QLineEdit(Q(page.m_strServer), this), "server");
    m_pSecurity = Add(P::IDC_SECURITY, new QComboBox(this), "security");
    // In the order of the choice's values: none, STARTTLS, TLS from the first byte.
    m_pSecurity->addItems({"None", "STARTTLS", "TLS"});
    // The enum value is used directly as the combo index, so the item order above must match the
    // enum. ReadControls casts the index back the same way.
    m_pSecurity->setCurrentIndex(static_cast<int>(page.m_eSecurity));
    m_pAuth = Add(P::IDC_AUTH, new QCheckBox("The server &requires authentication", this), "auth");
    m_pAuth->setChecked(page.m_bAuth);
    m_pUser = Add(P::IDC_USER, new QLineEdit(Q(page.m_strUser), this), "user");
    m_pPassword = Add(P::IDC_PASSWORD, new QLineEdit(Q(page.m_strPassword), this), "password");
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto* pPreview = Add(P::IDC_PREVIEW, new QPushButton("&Preview...", this), "preview");
    auto* pTest = Add(P::IDC_TEST, new QPushButton("T&est", this), "test");
    auto* pDefaults = Add(P::IDC_DEFAULTS, new QPushButton("Use &Defaults", this), "useDefaults");
    // The outcome label is not registered with Add, so a failed rule can never focus it. Only
    // OnTest writes to it.
    m_pOutcome = new QLabel(this);
    m_pOutcome->setObjectName("testOutcome");
    m_pOutcome->setAccessibleName("Outcome of the test message");
    m_pOutcome->setWordWrap(true);
    m_pOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This runs only after every control exists, because EnableLogin reads all of them through
    // ReadControls.
    EnableLogin();

    // Each row puts a buddy label in column 0 and its field across columns 1 to 3, and nRow
    // advances once per row. The body therefore lands on row 3.
    auto* pGrid = new QGridLayout(this);
    int nRow = 0;
    const auto row = [&](const char* pszLabel, QWidget* pField) {
        pGrid->addWidget(BuddyLabel(pszLabel, pField, this), nRow, 0,
                         pField == m_pBody ? Qt::AlignTop : Qt::AlignVCenter);
        pGrid->addWidget(pField, nRow++, 1, 1, 3);
    };
    row("&From:", m_pFrom);
    row("&To:", m_pTo);
    row("&Subject:", m_pSubject);
    row("&Body:", m_pBody);
    row("Ser&ver:", m_pServer);
    row("Se&curity:", m_pSecurity);
    // The checkbox carries its own text, so it takes only the field columns and has no label.
    pGrid->addWidget(m_pAuth, nRow++, 1, 1, 3);
    row("&User:", m_pUser);
    row("Pass&word:", m_pPassword);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pPreview);
    pButtons->addWidget(pTest);
    pButtons->addStretch(1);
    pButtons->addWidget(pDefaults);
    pGrid->addLayout(pButtons, nRow++, 1, 1, 3);
    pGrid->addWidget(m_pOutcome, nRow++, 1, 1, 3);
    pGrid->setColumnStretch(1, 1);
    // Row 3 is the body (From, To and Subject fill rows 0 to 2), so any extra height goes to the
    // body editor.
    pGrid->setRowStretch(3, 1);

    const auto modified = [this] { SetModified(); };
    // textEdited fires only for user edits, not for setText, so filling the fields above does not
    // mark the page.
    for (QLineEdit* pEdit : {m_pFrom, m_pTo, m_pSubject, m_pServer, m_pUser, m_pPassword})
        connect(pEdit, &QLineEdit::textEdited, this, modified);
    // textChanged also fires for setPlainText. The focus check keeps loads made from code from
    // marking the page, which is why OnUseDefaults marks it itself.
    connect(m_pBody, &QPlainTextEdit::textChanged, this, [this] {
        if (m_pBody->hasFocus())
            SetModified();
    });
    // activated fires only when the user picks an item, so the setCurrentIndex call above does not
    // mark the page.
    connect(m_pSecurity, &QComboBox::activated, this, modified);
    // The login fields are re-enabled from the new state before the page is marked.
    connect(m_pAuth, &QCheckBox::clicked, this, [this] {
        EnableLogin();
        SetModified();
    });
    connect(pPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(pTest, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(pDefaults, &QPushButton::clicked, this, [this] { OnUseDefaults(); });
}

// Builds a page from the current controls alone, without touching the prefs. Apply, EnableLogin
// and OnUseDefaults all use it.
CEmailPage CPPEmail::ReadControls() const
{
    CEmailPage page;
    page.m_strFrom = S(m_pFrom->text());
    page.m_strTo = S(m_pTo->text());
    page.m_strSubject = S(m_pSubject->text());
    page.m_strBody = CEmailPage::BodyFromEditor(S(m_pBody->toPlainText()));
    page.m_strServer = S(m_pServer->text());
    page.m_eSecurity = static_cast<EEmailSecurity>(m_pSecurity->currentIndex());
    page.m_bAuth = m_pAuth->isChecked();
    page.m_strUser = S(m_pUser->text());
    page.m_strPassword = S(m_pPassword->text());
    return page;
}

void CPPEmail::EnableLogin()
{
    // The whole page is read just to ask IsLoginEnabled, so the enabling rule lives in CEmailPage.
    const bool bLogin = ReadControls().IsLoginEnabled();
    m_pUser->setEnabled(bLogin);
    m_pPassword->setEnabled(bLogin);
}

std::optional<CPageError> CPPEmail::Apply()
{
    const CEmailPage page = ReadControls();
    // When a rule fails, nothing is saved and the error goes back to the caller, which decides how
    // to show it.
    if (auto error = page.Validate())
        return error;
    page.Save(m_ctx.m_prefs.m_email, m_ctx.m_prefs);
    return std::nullopt;
}

bool CPPEmail::StoreAndApply()
{
    // Preview and test work from the stored settings, so the page is validated and saved first. On
    // failure, focus goes to the failing control and the caller stops.
    if (const auto error = Apply()) {
        ShowRuleFailure(*error);
        return false;
    }
    // The mark is cleared because this page is already stored. PressApply's result is not checked,
    // so true is returned once this page itself saved.
    SetModified(false);
    NoteStored();
    PressApply();
    return true;
}

void CPPEmail::OnPreview()
{
    // The preview text comes from the stored e-mail settings for this monitor, not from the
    // controls, which is why storing comes first.
    if (StoreAndApply())
        ShowPreview(window(), Q(m_ctx.m_prefs.m_email.GetPreviewText(m_server)));
}

void CPPEmail::OnTest()
{
    if (!StoreAndApply())
        return;
    // A pending message shows at once; the callback's outcome replaces it.
    m_pOutcome->setText("Sending the test message...");
    // The callback may run after the page is deleted. The QPointer then reads null, and the label
    // is left alone.
    m_ctx.m_prefs.m_email.Send(m_ctx.m_smtp, m_server, [self = QPointer<CPPEmail>(this)](const std::string& strOutcome) {
        if (self)
            self->m_pOutcome->setText(Q(strOutcome));
    });
}

void CPPEmail::OnUseDefaults()
{
    // The page starts from the current controls, but only the subject and body are written back.
    // All other fields keep what the user typed.
    CEmailPage page = ReadControls();
    page.UseDefaults();
    m_pSubject->setText(Q(page.m_strSubject));
    m_pBody->setPlainText(Q(CEmailPage::BodyForEditor(page.m_strBody)));
    // The page is marked here because setText raises no textEdited, and the body's handler ignores
    // changes made while the editor lacks focus.
    SetModified();
}
