// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Reg.h"

#include "Version.h"

// The key path is the program's own; ProgramKeyPath already ends in a backslash.
CReg::CReg(CRegStore& root) : m_root(root), m_strKeyPath(ProgramKeyPath()) {}

CReg::CReg(CRegStore& root, std::string strKeyPath) : m_root(root), m_strKeyPath(std::move(strKeyPath))
{
    // A backslash is appended only to a non-empty path, so FullPath can join the path and subkey
    // directly; for example "Software\A" becomes "Software\A\".
    if (!m_strKeyPath.empty() && m_strKeyPath.back() != '\\')
        m_strKeyPath += '\\';
}

std::string CReg::ProgramKeyPath()
{
    return std::string("Software\\") + kestrelon::version::kCompanyName + "\\" + kestrelon::version::kAppName +
           "\\";
}
