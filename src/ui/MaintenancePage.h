// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <optional>
#include <string>

class CAppPrefs;

// The "Maintenance" page of the Options sheet without its toolkit: the updater's two
// buttons and the data file's back-up and restore. Errors come back as the texts to
// show.
class CMaintenancePage {
public:
    enum : unsigned {
        IDC_BACK_UP = 3230,
        IDC_RESTORE = 3231,
        IDC_OPEN_LOCATION = 3232,
        IDC_CHECK_UPDATES = 26010,
        IDC_CONFIGURE_UPDATES = 26011,
    };

    // Works out the data file's path (without creating folders); "Error #%1: %2" when
    // it cannot be, and then the sheet closes.
    std::optional<std::string> Init(CAppPrefs& prefs);
    const std::string& DataFilePath() const { return m_strDataFile; }

    // Where the back-up and restore dialogs start: the documents data folder (created
    // for a back-up), else the documents folder; and the name proposed.
    static std::string BackUpFolder(const CAppPrefs& prefs, bool bCreate);
    static std::string ProposedName();

    // Saves the settings (fnSaveSettings) and copies the data file to the chosen path.
    std::optional<std::string> BackUp(CAppPrefs& prefs, const std::function<void()>& fnSaveSettings,
                                      const std::string& strTarget) const;
    // Copies the chosen file over the data file and switches saving off; the program
    // then ends so that the next start reads it.
    static std::optional<std::string> Restore(CAppPrefs& prefs, const std::string& strSource);

    // The folder of the data file, for "Open File Location".
    std::string DataFileFolder() const;

    // The updater could not be started (errno): "Error #%1: %2\n\nData: <updater>".
    static std::string UpdaterError(int nErrno, const std::string& strUpdaterName);

private:
    std::string m_strDataFile;
};
