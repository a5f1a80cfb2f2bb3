// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// A shared library loaded at run time, when a feature first needs it, so a program that
// never uses the feature never maps the library (and its dependencies) at all. It stays
// loaded for the rest of the process: such libraries start threads and register types
// that must not vanish.
class CSharedLibrary {
public:
    explicit CSharedLibrary(const char* pszFile);

    bool IsLoaded() const { return m_pHandle != nullptr; }
    // Why the library could not be loaded (the loader's own text), empty once loaded.
    const std::string& Error() const { return m_strError; }
    // Sets fn to the named function; false when the library or the function is missing.
    template <typename F>
    bool Find(const char* pszName, F*& fn) const
    {
        fn = reinterpret_cast<F*>(Symbol(pszName));
        return fn != nullptr;
    }

private:
    void* Symbol(const char* pszName) const;

    void* m_pHandle;
    std::string m_strError;
};
