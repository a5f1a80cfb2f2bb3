// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/PPSystem.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/AppPaths.h"
#include "app/Autostart.h"
#include "platform/XdgPaths.h"
#include "qt/sheets/SheetContext.h"
#include "ui/GeneralPage.h"

namespace {
// The autostart entry of this user, looked at afresh each time.
CAutostart Entry()
{
    // Built anew on each call from the XDG config folder, so every caller sees the entry as it
    // stands on disk at that moment.
    return CAutostart(XdgConfigHome());
}
}  // namespace

CPPSystem::CPPSystem(CSheetContext& context) : CPPParent(context, "General")
{
    using P = CGeneralPage;
    // The run-at-startup box starts from whether the autostart entry exists now, not from a stored
    // setting.
    const CGeneralPage page = P::Load(context.m_prefs, Entry().IsOn());
    m_pRunAtStartup = Add(P::IDC_RUN_AT_STARTUP,
                          new QCheckBox("&Run Kestrelon when the desktop session starts", this), "runAtStartup");
    m_pRunAtStartup->setChecked(page.m_bRunAtStartup);
    m_pNotifyHidden =
        Add(P::IDC_NOTIFY_HIDDEN, new QCheckBox("&Display a notification message when Kestrelon starts hidden", this),
            "notifyHidden");
    m_pNotifyHidden->setChecked(page.m_bNotifyHidden);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pRunAtStartup);
    pLayout->addWidget(m_pNotifyHidden);
    pLayout->addStretch(1);

    // Any click marks the page modified, even one that puts the box back to how it was.
    connect(m_pRunAtStartup, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(m_pNotifyHidden, &QCheckBox::clicked, this, [this] {
        SetModified();
        // A default page with only the hidden-start flag set decides whether the preview applies;
        // the preview callback may be empty, and then nothing is shown.
        CGeneralPage now;
        now.m_bNotifyHidden = m_pNotifyHidden->isChecked();
        if (now.ShowsNotificationPreview() && m_ctx.m_fnShowStartNotification)
            m_ctx.m_fnShowStartNotification();
    });
}

std::optional<CPageError> CPPSystem::Apply()
{
    CGeneralPage page;
    page.m_bRunAtStartup = m_pRunAtStartup->isChecked();
    page.m_bNotifyHidden = m_pNotifyHidden->isChecked();
    // Save gets the entry's current state and a function that turns it on or off; the lambda holds
    // entry by reference, which stays valid because Save runs before this function returns.
    const CAutostart entry = Entry();
    return page.Save(m_ctx.m_prefs, entry.IsOn(),
                     [&entry](bool bOn) { return entry.RunAtStartup(bOn, AppPaths::ProgramFile()); });
}
