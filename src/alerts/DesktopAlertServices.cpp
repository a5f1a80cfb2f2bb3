// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/DesktopAlertServices.h"

#include "alerts/Email.h"

// Every service shares the one event loop; mail is composed by the shared CEmail and sent over
// m_smtp, which looks up names through resolver.
CDesktopAlertServices::CDesktopAlertServices(CEmail& email, CEventLoop& loop, CNameResolver& resolver)
    : m_email(email), m_player(loop, m_backend), m_opener(loop), m_smtp(loop, resolver)
{
}

CDesktopAlertServices::~CDesktopAlertServices() = default;

int CDesktopAlertServices::PlaySound(const std::string& file, bool bLoop)
{
    // Passes the player's 0-or-error code through unchanged.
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
    // Overrides the base version, which would wait for ShellOpen; here the opener reports back
    // later through done.
    m_opener.OpenAsync(target, std::move(done));
}

void CDesktopAlertServices::SendAlertMail(const CAlertSubject& monitor)
{
    // CEmail receives the SMTP client to send through, along with the monitor.
    m_email.Send(m_smtp, monitor);
}
