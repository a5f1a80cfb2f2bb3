// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "settings/Reg.h"

// Registry-backed settings: typed reads that fall back to their defaults, writes that
// report failure with the system error code. Nothing here throws.
class CRegistry : public CReg {
public:
    using CReg::CReg;

    // Whether the subkey exists (bCreate: create it first).
    bool OpenKey(const std::string& strSubkey, bool bCreate);
    // The value only when it is a REG_DWORD of exactly 4 bytes; else the default.
    std::uint32_t ReadInt(const std::string& strSubkey, const std::string& strName, std::uint32_t nDefault) const;
    bool WriteInt(const std::string& strSubkey, const std::string& strName, std::uint32_t nValue);
    // The value only when it is a REG_SZ (up to its first NUL); else the default.
    std::string ReadString(const std::string& strSubkey, const std::string& strName,
                           const std::string& strDefault = {}) const;
    bool WriteString(const std::string& strSubkey, const std::string& strName, const std::string& strValue);

    // The error code of the last failed call.
    int GetLastError() const { return m_nLastError; }

    virtual void SetDefaults() { m_bModified = 0; }
    virtual void Load()
    {
        m_bLoaded = 1;
        m_bModified = 0;
    }
    virtual void Save() { m_bModified = 0; }
    bool IsModified() const { return m_bModified != 0; }

    std::int32_t m_bModified = 0;
    std::int32_t m_bLoaded = 0;

private:
    std::string FullPath(const std::string& strSubkey) const;
    mutable int m_nLastError = 0;
};
