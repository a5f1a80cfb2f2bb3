// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The monitor an alert is about, as alert texts, sounds, programs and e-mail read it.
// The monitors of the engine implement it; alerts know nothing else of them.
class CAlertSubject {
public:
    virtual ~CAlertSubject() = default;
    // "host:ping" or "host:port", then " - description" when there is one. The text
    // stays as it is until the next call.
    virtual const std::string& GetLabel() const = 0;
    virtual const std::string& GetHost() const = 0;
    virtual const std::string& GetDescription() const = 0;
    // The port as typed, and its number.
    virtual const std::string& GetPortText() const = 0;
    virtual int GetPortNumber() const = 0;
    // Failed at least as often in a row as its alert threshold.
    virtual bool IsInAlert() const = 0;
    // The error code of the last check, 0 after a success.
    virtual int GetLastError() const = 0;
};
