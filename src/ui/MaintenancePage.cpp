// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MaintenancePage.h"

#include "Version.h"
#include "platform/FileOps.h"
#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/SystemErrorText.h"

namespace {
// This is the string-table id of the three-insert message that UpdaterError fills.
constexpr unsigned kErrorWithData = 25266;
}  // namespace

std::optional<std::string> CMaintenancePage::Init(CAppPrefs& prefs)
{
    // A nonzero code becomes the text to show.
    if (const int nCode = prefs.m_location.GetUserDataFilePath(false, m_strDataFile); nCode != 0)
        return SystemErrorText(nCode);
    return std::nullopt;
}

std::string CMaintenancePage::BackUpFolder(const CAppPrefs& prefs, bool bCreate)
{
    std::string folder;
    // The documents data folder is used only when the lookup succeeds and the folder exists;
    // otherwise the documents folder is returned without a check.
    if (prefs.m_location.GetDocumentsDataFolder(bCreate, folder) == 0 && FolderExists(folder))
        return folder;
    return prefs.m_location.GetKnownFolders().m_strDocuments;
}

std::string CMaintenancePage::ProposedName()
{
    return kestrelon::version::kAppName;
}

std::optional<std::string> CMaintenancePage::BackUp(CAppPrefs& prefs, const std::function<void()>& fnSaveSettings,
                                                    const std::string& strTarget) const
{
    // The settings are saved before the copy, so the back-up holds the current settings.
    fnSaveSettings();
    if (const int nCode = prefs.BackUpDataFile(strTarget); nCode != 0)
        return SystemErrorText(nCode);
    return std::nullopt;
}

std::optional<std::string> CMaintenancePage::Restore(CAppPrefs& prefs, const std::string& strSource)
{
    // A nonzero code becomes the text to show.
    if (const int nCode = prefs.RestoreDataFile(strSource); nCode != 0)
        return SystemErrorText(nCode);
    return std::nullopt;
}

std::string CMaintenancePage::DataFileFolder() const
{
    // This is derived from the path that Init worked out.
    return FolderOf(m_strDataFile);
}

std::string CMaintenancePage::UpdaterError(int nErrno, const std::string& strUpdaterName)
{
    // The errno value is converted first, so the shown number and its message text come from the
    // same code; the inserts are the code, the message and the updater's name.
    const int nCode = SystemErrorFromErrno(nErrno);
    return FormatInserts(LoadString(kErrorWithData), {std::to_string(nCode), SystemMessageText(nCode), strUpdaterName});
}
