// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>

class CAlertSubject;

// What an alert does outside the program: sound, opening files and URLs, e-mail.
// The desktop implementation plays through the sound service and opens through the
// desktop's handlers; tests record the calls.
class CAlertServices {
public:
    virtual ~CAlertServices() = default;
    // Starts playing asynchronously, replacing any sound that plays; 0 or an error code.
    virtual int PlaySound(const std::string& file, bool bLoop) = 0;
    virtual void StopSound() = 0;
    // Opens a file, program or URL; 0 or a system error code.
    virtual int ShellOpen(const std::string& target) = 0;
    // Opens without waiting for the desktop's handler to take it; done gets 0 or the
    // system error code later, on the loop thread.
    virtual void ShellOpenAsync(const std::string& target, std::function<void(int nError)> done)
    {
        done(ShellOpen(target));
    }
    // Sends the alert message for the monitor; the outcome is logged when the
    // dialogue with the mail server ends.
    virtual void SendAlertMail(const CAlertSubject& monitor) = 0;
};
