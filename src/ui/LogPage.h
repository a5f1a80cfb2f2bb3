// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "ui/PageError.h"

class CAppPrefs;
class CLogView;
class CShellOpener;

// The "Log" page of the Options sheet without its toolkit: the log window with its
// capacity, and the log file with its path.
class CLogPage {
public:
    enum : unsigned {
        IDC_LOG_TO_FILE = 3150,
        IDC_BROWSE = 3151,
        IDC_VIEW = 3152,
        IDC_PATH = 3153,
        IDC_LOG_WINDOW = 3169,
        IDC_CAPACITY = 3170,
    };
    static constexpr long kMaxCapacity = 1000;

    static CLogPage Load(const CAppPrefs& prefs);
    // The file settings as the log file has them now (file logging may have been
    // switched off after an error since the page was filled).
    void ReloadFileSettings(const CAppPrefs& prefs);

    std::optional<CPageError> Validate() const;
    // Stores the values (after Validate passed); a changed capacity applies to the log
    // window at once, which drops its oldest lines beyond it.
    void Save(CAppPrefs& prefs, CLogView* pLogView);

    // "View...": the log file as the page last loaded or stored it, with the desktop's
    // handler, else in the plain-text editor; done gets "" or the text of the error.
    void View(CShellOpener& opener, std::function<void(const std::string& strError)> done) const;

    bool m_bLogWindow = true;
    std::string m_strCapacity = "100";
    bool m_bLogToFile = false;
    std::string m_strPath;

private:
    std::string m_strViewPath;
};
