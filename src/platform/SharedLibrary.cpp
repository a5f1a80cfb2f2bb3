// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

// RTLD_NOW binds every symbol at load, so a missing dependency fails here; RTLD_LOCAL keeps its
// symbols out of other lookups.
CSharedLibrary::CSharedLibrary(const char* pszFile) : m_pHandle(dlopen(pszFile, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_pHandle) {
        const char* pszError = dlerror();
        // Falls back to the file name when the loader gives no text.
        m_strError = pszError ? pszError : pszFile;
    }
}

void* CSharedLibrary::Symbol(const char* pszName) const
{
    return m_pHandle ? dlsym(m_pHandle, pszName) : nullptr;
}
