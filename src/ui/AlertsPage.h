// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <optional>
#include <string>

class CAppPrefs;
class CServer;

// The "Alerts" page of the monitor property sheet without its toolkit. It edits an
// alert-settings object: the global record when the settings are global, else the
// monitor itself; the monitor is kept for the file test.
class CAlertsPage {
public:
    enum : unsigned {
        IDC_GLOBAL = 3046,
        IDC_LOCAL = 3047,
        IDC_SHOW_WINDOW = 3050,
        IDC_MESSAGE_BOX = 3051,
        IDC_SOUND_BROWSE = 3053,
        IDC_SOUND_FILE = 3057,
        IDC_PLAY_SOUND = 3059,
        IDC_SOUND_REPEAT = 3061,
        IDC_FILE_REPEAT = 3062,
        IDC_MAIL_ON_END = 3063,
        IDC_OPEN_FILE = 3083,
        IDC_MAIL_ON_BEGIN = 3084,
        IDC_FILE = 3085,
        IDC_FILE_BROWSE = 3087,
        IDC_FILE_TEST = 3089,
        IDC_SOUND_TEST = 3091,
    };

    // Shows the object the settings choice names.
    CAlertsPage(CAppPrefs& prefs, CServer& monitor);

    // Re-reads every value from the object shown.
    void Load();
    // Stores the settings choice, then the values into the object shown (the sound
    // stops unless it is enabled and repeated).
    void Save();
    // The settings choice was switched: the values are stored (into the object shown so
    // far, with the new choice); after the sheet applied, ShowChosenSettings shows the
    // other object.
    void BeginSwitch(bool bGlobal);
    void ShowChosenSettings();
    // "Repeatedly" of the sound was clicked.
    void OnSoundRepeatClicked();

    // The Test buttons store the page first. The sound plays for the object shown,
    // whether or not it is enabled; the error text when it cannot start.
    std::optional<std::string> TestSound();
    // Opens the file or URL for the monitor, enabled or not; done gets the error text
    // ("" when it opened) on the loop thread, without the caller waiting.
    void TestFile(std::function<void(const std::string& strError)> done);

    const CServer& Shown() const { return *m_pSettings; }

    bool m_bGlobal = false;
    bool m_bShowWindow = false;
    bool m_bMessageBox = false;
    bool m_bPlaySound = false;
    bool m_bSoundRepeat = false;
    std::string m_strSoundFile;
    bool m_bOpenFile = false;
    bool m_bFileRepeat = false;
    std::string m_strFile;
    bool m_bMailOnBegin = false;
    bool m_bMailOnEnd = false;

private:
    void StopSound();

    CAppPrefs& m_prefs;
    CServer& m_monitor;
    CServer* m_pSettings;
};
