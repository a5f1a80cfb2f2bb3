// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "alerts/AlertAction.h"

class CAlertServices;
class CAlertSubject;

// The open-file alert action: opens a file, program or URL.
class CBatch : public CAlertAction {
public:
    int ReservedStringCount() const override { return 2; }
    // Does nothing (and succeeds) unless bForce or m_dwFlags has one of dwRequired.
    // On failure fills strError with "Error #%1: %2." and returns false.
    bool Execute(CAlertServices& services, std::string& strError, const CAlertSubject& monitor, bool bForce,
                 std::uint32_t dwRequired) const;
    // The Test button: opens whatever the flags say, without waiting for the desktop;
    // done gets "" or "Error #%1: %2.".
    void Test(CAlertServices& services, const CAlertSubject& monitor,
              std::function<void(const std::string& strError)> done) const;
};
