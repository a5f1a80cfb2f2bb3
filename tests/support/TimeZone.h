// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

// Puts the process in a fixed time zone for one test.
class CZone {
public:
    explicit CZone(const char* pszZone)
    {
        if (const char* pOld = std::getenv("TZ")) {
            m_bHadOld = true;
            m_strOld = pOld;
        }
        setenv("TZ", pszZone, 1);
        tzset();
    }
    ~CZone()
    {
        if (m_bHadOld)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;

private:
    bool m_bHadOld = false;
    std::string m_strOld;
};
