// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OpenSsl.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/SharedLibrary.h"

std::string COpenSsl::FirstErrorReason() const
{
    // Through the table (the members), never the linked names.
    const unsigned long nError = this->ERR_peek_error();
    const char* pszReason = nError != 0 ? this->ERR_reason_error_string(nError) : nullptr;
    return pszReason ? pszReason : "";
}

const COpenSsl* COpenSsl::Load(const char* pszFile)
{
    static std::mutex mutex;
    // Never destroyed: contexts that end at exit still call the library through it.
    static auto& loaded = *new std::map<std::string, std::unique_ptr<const COpenSsl>>;
    const std::lock_guard lock(mutex);
    if (const auto found = loaded.find(pszFile); found != loaded.end())
        return found->second.get();
    const CSharedLibrary library(pszFile);
    auto pApi = std::make_unique<COpenSsl>();
    bool bFound = library.IsLoaded();
#define KESTRELON_OPENSSL_FIND(name) bFound = bFound && library.Find(#name, pApi->name);
    KESTRELON_OPENSSL_FUNCTIONS(KESTRELON_OPENSSL_FIND)
#undef KESTRELON_OPENSSL_FIND
    if (!bFound)
        return nullptr;  // tried again next time: the library may be installed meanwhile
    return loaded.emplace(pszFile, std::move(pApi)).first->second.get();
}
