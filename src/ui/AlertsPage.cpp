// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AlertsPage.h"

#include <memory>

#include "engine/Server.h"
#include "settings/AppPrefs.h"

namespace {
// Each monitor carries one action of each kind; a data file may hold none, and then
// the page's values get one.
template <class T>
T& FirstAction(CObListSelfCleaning<T>& list)
{
    // A null head falls through to the first non-null entry. A list with none gets a
    // default-constructed action appended, so even Load can add one.
    if (T* p = list.GetHead())
        return *p;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it)
            return **it;
    return *list.AddTail(std::make_unique<T>());
}

void SetFlag(std::uint32_t& dwFlags, std::uint32_t dwBit, bool bOn)
{
    // For example, flags 0x6 with bit 0x2 turned off gives 0x4; any other bits stay.
    dwFlags = bOn ? (dwFlags | dwBit) : (dwFlags & ~dwBit);
}
}  // namespace

CAlertsPage::CAlertsPage(CAppPrefs& prefs, CServer& monitor)
    : m_prefs(prefs), m_monitor(monitor), m_pSettings(&prefs.GetAlertSettings(monitor))
{
    // The choice comes from the global option bit, and Load then fills every field from whichever
    // object GetAlertSettings gave.
    m_bGlobal = (prefs.m_dwOptions & OPT_GLOBAL_ALERTS) != 0;
    Load();
}

void CAlertsPage::Load()
{
    CServer& s = *m_pSettings;
    const CSoundEvent& sound = FirstAction(s.m_listSounds);
    const CBatch& batch = FirstAction(s.m_listBatches);
    m_bShowWindow = (s.m_dwFlags & SRV_SHOW_WINDOW) != 0;
    m_bMessageBox = (s.m_dwFlags & SRV_MESSAGE_BOX) != 0;
    m_bPlaySound = (sound.m_dwFlags & SOUND_ENABLED) != 0;
    m_bSoundRepeat = (sound.m_dwFlags & SOUND_REPEAT) != 0;
    m_strSoundFile = sound.m_strFile;
    m_bOpenFile = (batch.m_dwFlags & BATCH_ENABLED) != 0;
    m_bFileRepeat = (batch.m_dwFlags & BATCH_REPEAT) != 0;
    m_strFile = batch.m_strFile;
    m_bMailOnBegin = (s.m_dwFlags & SRV_MAIL_ON_BEGIN) != 0;
    m_bMailOnEnd = (s.m_dwFlags & SRV_MAIL_ON_END) != 0;
}

void CAlertsPage::Save()
{
    // The choice is stored first; the values still go into the object shown now, which is what
    // BeginSwitch relies on.
    SetFlag(m_prefs.m_dwOptions, OPT_GLOBAL_ALERTS, m_bGlobal);
    CServer& s = *m_pSettings;
    CSoundEvent& sound = FirstAction(s.m_listSounds);
    sound.m_strFile = m_strSoundFile;
    // The sound's flags are rebuilt whole, so any other bits are dropped, unlike the monitor's
    // flags set through SetFlag.
    sound.m_dwFlags = (m_bSoundRepeat ? SOUND_REPEAT : 0u) | (m_bPlaySound ? SOUND_ENABLED : 0u);
    // For example, turning "Repeatedly" off stops a sound that is looping.
    if (!(m_bPlaySound && m_bSoundRepeat))
        StopSound();
    SetFlag(s.m_dwFlags, SRV_SHOW_WINDOW, m_bShowWindow);
    SetFlag(s.m_dwFlags, SRV_MESSAGE_BOX, m_bMessageBox);
    CBatch& batch = FirstAction(s.m_listBatches);
    batch.m_dwFlags = (m_bFileRepeat ? BATCH_REPEAT : 0u) | (m_bOpenFile ? BATCH_ENABLED : 0u);
    batch.m_strFile = m_strFile;
    SetFlag(s.m_dwFlags, SRV_MAIL_ON_BEGIN, m_bMailOnBegin);
    SetFlag(s.m_dwFlags, SRV_MAIL_ON_END, m_bMailOnEnd);
    // This marks the preferences as changed so they get written.
    m_prefs.m_bModified = 1;
}

void CAlertsPage::BeginSwitch(bool bGlobal)
{
    m_bGlobal = bGlobal;
    // The pointer is not moved yet, so the values land in the object shown so far.
    Save();
}

void CAlertsPage::ShowChosenSettings()
{
    // The pointer moves only here, and Load then refills the fields from the new object.
    m_pSettings = m_bGlobal ? &m_prefs.m_globalServer : &m_monitor;
    Load();
}

void CAlertsPage::OnSoundRepeatClicked()
{
    StopSound();
}

std::optional<std::string> CAlertsPage::TestSound()
{
    // The page is saved first, so the test uses the values as typed.
    Save();
    if (!m_prefs.m_pAlertServices)
        return std::nullopt;
    std::string strError;
    if (FirstAction(m_pSettings->m_listSounds).Test(*m_prefs.m_pAlertServices, *m_pSettings, strError))
        return std::nullopt;
    return strError;
}

void CAlertsPage::TestFile(std::function<void(const std::string& strError)> done)
{
    Save();
    if (!m_prefs.m_pAlertServices) {
        // The callback is called at once with an empty string.
        done({});
        return;
    }
    // The file test always uses this page's monitor, even while the global record is shown.
    FirstAction(m_pSettings->m_listBatches).Test(*m_prefs.m_pAlertServices, m_monitor, std::move(done));
}

void CAlertsPage::StopSound()
{
    if (m_prefs.m_pAlertServices)
        m_prefs.m_pAlertServices->StopSound();
}
