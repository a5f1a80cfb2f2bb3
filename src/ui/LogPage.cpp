// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPage.h"

#include <cstdlib>

#include "log/LogView.h"
#include "platform/FileOps.h"
#include "platform/ShellOpener.h"
#include "platform/SystemMessages.h"
#include "settings/AppPrefs.h"
#include "ui/FieldRules.h"

CLogPage CLogPage::Load(const CAppPrefs& prefs)
{
    CLogPage page;
    // The preference is an integer flag, so any nonzero value means the window is on.
    page.m_bLogWindow = prefs.m_bLogWindow != 0;
    page.m_strCapacity = std::to_string(prefs.m_nLogCapacity);
    page.ReloadFileSettings(prefs);
    return page;
}

void CLogPage::ReloadFileSettings(const CAppPrefs& prefs)
{
    m_bLogToFile = (prefs.m_log.m_dwFlags & LOG_TO_FILE) != 0;
    m_strPath = prefs.m_log.m_strPath;
    // View opens this copy, so edits to the path field count only after Save.
    m_strViewPath = m_strPath;
}

std::optional<CPageError> CLogPage::Validate() const
{
    long n = 0;
    // The parsed value is thrown away here; Save parses the text again.
    return FieldRules::UnsignedIn(IDC_CAPACITY, m_strCapacity, 0, kMaxCapacity, n);
}

void CLogPage::Save(CAppPrefs& prefs, CLogView* pLogView)
{
    std::uint32_t& dwFlags = prefs.m_log.m_dwFlags;
    dwFlags = m_bLogToFile ? (dwFlags | LOG_TO_FILE) : (dwFlags & ~LOG_TO_FILE);
    prefs.m_log.m_strPath = m_strPath;
    m_strViewPath = m_strPath;
    prefs.m_bLogWindow = m_bLogWindow ? 1 : 0;
    // This relies on Validate having passed; strtol would give 0 for text without digits.
    const auto nCapacity = static_cast<std::int32_t>(std::strtol(m_strCapacity.c_str(), nullptr, 10));
    if (nCapacity != prefs.m_nLogCapacity) {
        prefs.m_nLogCapacity = nCapacity;
        // The log view is told only of a real change, and pLogView may be null when there is no
        // window.
        if (pLogView)
            pLogView->SetCapacity(nCapacity);
    }
    // The preferences are marked modified on every save, even when nothing differed.
    prefs.m_bModified = 1;
}

void CLogPage::View(CShellOpener& opener, std::function<void(const std::string& strError)> done) const
{
    // The path is captured by value, so a later Save cannot change the file that a pending open
    // uses; opener is captured by reference and must outlive both callbacks.
    const std::string path = m_strViewPath;
    opener.OpenAsync(path, [&opener, path, done = std::move(done)](int nError) {
        if (nError == 0) {
            done({});
        } else if (FileExists(path)) {
            opener.OpenAsTextAsync(path, [done](int nTextError) {
                done(nTextError == 0 ? std::string() : SystemMessageText(nTextError));
            });
        } else {
            done(SystemMessageText(nError));
        }
    });
}
