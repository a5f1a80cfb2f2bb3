// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "alerts/AlertServices.h"
#include "alerts/SmtpContext.h"
#include "platform/CanberraBackend.h"
#include "platform/ShellOpener.h"
#include "platform/SoundPlayer.h"

class CEmail;
class CEventLoop;
class CNameResolver;

// What alerts do on the desktop: sounds through the event-sound service, opening
// through the desktop's handlers, e-mail through the program's mail dialogues (their
// outcome logged by the mail context). Goes before the e-mail settings and the loop do.
class CDesktopAlertServices final : public CAlertServices {
public:
    CDesktopAlertServices(CEmail& email, CEventLoop& loop, CNameResolver& resolver);
    ~CDesktopAlertServices() override;

    int PlaySound(const std::string& file, bool bLoop) override;
    void StopSound() override;
    int ShellOpen(const std::string& target) override;
    void ShellOpenAsync(const std::string& target, std::function<void(int nError)> done) override;
    void SendAlertMail(const CAlertSubject& monitor) override;

    CSmtpContext& GetSmtpContext() { return m_smtp; }

private:
    CEmail& m_email;
    CCanberraBackend m_backend;
    CSoundPlayer m_player;
    CShellOpener m_opener;
    CSmtpContext m_smtp;
};
