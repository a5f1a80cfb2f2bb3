// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

class CRegStore;

// A registry key: a root (one store file) and a key path below it, which ends in a
// backslash when not empty.
class CReg {
public:
    // The program's own key, "Software\<company>\<program>\".
    explicit CReg(CRegStore& root);
    // A key path taken as given; empty means the root itself.
    CReg(CRegStore& root, std::string strKeyPath);
    virtual ~CReg() = default;

    CRegStore& Root() const { return m_root; }
    const std::string& KeyPath() const { return m_strKeyPath; }

    // "Software\Olvar Zavodivov\Kestrelon\" for this program.
    static std::string ProgramKeyPath();

protected:
    CRegStore& m_root;
    std::string m_strKeyPath;
};
