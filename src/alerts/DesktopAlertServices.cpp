// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/DesktopAlertServices.h"

#include "settings/AppPrefs.h"

CDesktopAlertServices::CDesktopAlertServices(CAppPrefs& prefs, CEventLoop& loop, CNameResolver& resolver)
    : m_prefs(prefs), m_player(loop, m_backend), m_opener(loop), m_smtp(loop, resolver)
{
    m_smtp.m_ppSink = &m_prefs.m_pSocketSink;
}

CDesktopAlertServices::~CDesktopAlertServices()
{
    if (m_prefs.m_pAlertServices == this)
        m_prefs.m_pAlertServices = nullptr;
}

int CDesktopAlertServices::PlaySound(const std::string& file, bool bLoop)
{
    return m_player.Play(file, bLoop);
}

void CDesktopAlertServices::StopSound()
{
    m_player.Stop();
}

int CDesktopAlertServices::ShellOpen(const std::string& target)
{
    return m_opener.Open(target);
}

void CDesktopAlertServices::ShellOpenAsync(const std::string& target, std::function<void(int nError)> done)
{
    m_opener.OpenAsync(target, std::move(done));
}

void CDesktopAlertServices::SendAlertMail(const CServer& monitor)
{
    m_prefs.m_email.Send(m_smtp, monitor);
}
