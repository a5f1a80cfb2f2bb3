// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Registry.h"

#include <cstring>

#include "platform/RegStore.h"

// The key path ends in a backslash when not empty, so the subkey is appended as it stands.
std::string CRegistry::FullPath(const std::string& strSubkey) const
{
    std::string path = m_strKeyPath + strSubkey;
    // Trailing backslashes are stripped: "Software\A\" plus "" gives "Software\A", so an empty
    // subkey names the key itself, and "Opt\" gives "Software\A\Opt".
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

bool CRegistry::OpenKey(const std::string& strSubkey, bool bCreate)
{
    const std::string path = FullPath(strSubkey);
    if (bCreate) {
        // The store's own code is kept, and 0 means the key was created or already existed.
        m_nLastError = m_root.CreateKey(path);
        return m_nLastError == 0;
    }
    // Nothing is created here, and the store reports no code for a missing key, so the error is
    // set by hand.
    if (m_root.KeyExists(path))
        return true;
    m_nLastError = 2;
    return false;
}

std::uint32_t CRegistry::ReadInt(const std::string& strSubkey, const std::string& strName,
                                 std::uint32_t nDefault) const
{
    CRegValue value;
    // The error field is mutable so these const reads can still record the last result.
    m_nLastError = m_root.QueryValue(FullPath(strSubkey), strName, value);
    // Both the type and the size must match, so an 8-byte value falls back to the default.
    if (m_nLastError != 0 || value.m_dwType != REG_DWORD || value.m_data.size() != 4)
        return nDefault;
    std::uint32_t n = 0;
    // The bytes are read low byte first: 01 02 00 00 gives 0x201, or 513.
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(value.m_data[static_cast<std::size_t>(i)]);
    return n;
}

bool CRegistry::WriteInt(const std::string& strSubkey, const std::string& strName, std::uint32_t nValue)
{
    m_nLastError = m_root.SetDword(FullPath(strSubkey), strName, nValue);
    return m_nLastError == 0;
}

std::string CRegistry::ReadString(const std::string& strSubkey, const std::string& strName,
                                  const std::string& strDefault) const
{
    CRegValue value;
    m_nLastError = m_root.QueryValue(FullPath(strSubkey), strName, value);
    if (m_nLastError != 0 || value.m_dwType != REG_SZ)
        return strDefault;
    // The text is cut at its first NUL, so "abc\0\0" becomes "abc".
    return value.m_data.substr(0, std::strlen(value.m_data.c_str()));
}

bool CRegistry::WriteString(const std::string& strSubkey, const std::string& strName, const std::string& strValue)
{
    m_nLastError = m_root.SetString(FullPath(strSubkey), strName, strValue);
    return m_nLastError == 0;
}
