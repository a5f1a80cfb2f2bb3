// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/DataLocation.h"

#include <strings.h>

#include "Version.h"
#include "platform/ErrorCodes.h"
#include "platform/FileOps.h"
#include "persistence/SystemErrorException.h"

namespace {
// Appended directly to the stored key path in the source text, so that path must end in its own
// separator.
constexpr const char* kCurrentVersion = "CurrentVersion";
constexpr const char* kApplicationFolder = "<APPLICATION>";

// Adds '/' only when it is missing, so "/opt/k" becomes "/opt/k/" while "/opt/k/" stays as it is;
// an empty folder becomes "/".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The size check comes first because strncasecmp compares only a.size() bytes, so without it
    // "ab" would equal "abc"; it also keeps the compare inside both views.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

void CDataLocation::SetKnownFolders(const CKnownFolders& folders)
{
    m_folders = folders;
    // The caches were built from the previous folders and would otherwise keep returning them.
    m_strUserCache.clear();
    m_strCommonCache.clear();
    // Short-circuits, so CreateFolders runs only for a named user folder, and it creates that
    // folder now as a side effect. When this is false, GetDataFolder gives the program folder for
    // both kinds.
    m_bPerUserFolders = !m_folders.m_strUserAppData.empty() && CreateFolders(m_folders.m_strUserAppData) == 0 &&
                        !m_folders.m_strCommonAppData.empty();
}

int CDataLocation::DataSubfolder(const std::string& strKnownFolder, bool bCreate, std::string& strOut)
{
    if (strKnownFolder.empty())
        return ERROR_PATH_NOT_FOUND;
    // For example "/home/u/.local/share" gives "/home/u/.local/share/<company>/<app>/", ending in
    // '/'.
    const std::string folder = WithSlash(strKnownFolder) + kestrelon::version::kCompanyName + "/" +
                               kestrelon::version::kAppName + "/";
    if (bCreate) {
        if (const int code = CreateFolders(folder); code != 0)
            return code;
    } else if (!FolderExists(folder)) {
        return ERROR_PATH_NOT_FOUND;
    }
    strOut = folder;
    return 0;
}

int CDataLocation::GetDataFolder(EDataFolder kind, bool bCreate, std::string& strOut)
{
    // The folder override applies only to the user kind; the common kind still goes through the
    // known folders.
    if (kind == EDataFolder::userAppData && !m_strUserDataFolder.empty()) {
        strOut = WithSlash(m_strUserDataFolder);
        return 0;
    }
    if (m_bPerUserFolders) {
        const bool bCommon = kind == EDataFolder::commonAppData;
        std::string& cache = bCommon ? m_strCommonCache : m_strUserCache;
        // A cached folder is reused only while it still exists. If it was deleted, it is looked up
        // again, and created again when bCreate is set.
        if (!cache.empty() && FolderExists(cache)) {
            strOut = cache;
            return 0;
        }
        const int code =
            DataSubfolder(bCommon ? m_folders.m_strCommonAppData : m_folders.m_strUserAppData, bCreate, strOut);
        // Only a success is cached, so a failed lookup is retried on the next call.
        if (code == 0)
            cache = strOut;
        return code;
    }
    // Without per-user folders, both kinds resolve to the program folder and bCreate is ignored.
    if (m_folders.m_strProgramFolder.empty())
        return ERROR_PATH_NOT_FOUND;
    strOut = WithSlash(m_folders.m_strProgramFolder);
    return 0;
}

int CDataLocation::GetDataFilePath(EDataFolder kind, const std::string& strBase, const std::string& strExt,
                                   bool bCreate, std::string& strOut)
{
    std::string folder;
    if (const int code = GetDataFolder(kind, bCreate, folder); code != 0) {
        // GetDataFolder never writes the local folder on failure, so strOut becomes empty here.
        strOut = folder;
        return code;
    }
    // With an empty base and extension this gives "<folder><app>.dat".
    strOut = folder + (strBase.empty() ? std::string(kestrelon::version::kAppName) : strBase) + "." +
             (strExt.empty() ? std::string("dat") : strExt);
    return 0;
}

int CDataLocation::GetUserDataFilePath(bool bCreate, std::string& strOut)
{
    // The path override skips the folder lookup, so bCreate has no effect.
    if (!m_strUserDataFilePath.empty()) {
        strOut = m_strUserDataFilePath;
        return 0;
    }
    return GetDataFilePath(EDataFolder::userAppData, {}, {}, bCreate, strOut);
}

int CDataLocation::GetDocumentsDataFolder(bool bCreate, std::string& strOut) const
{
    return DataSubfolder(m_folders.m_strDocuments, bCreate, strOut);
}

bool CDataLocation::FindSwitch(const std::string& strCommandLine, std::string_view switchName, std::string& strValue)
{
    std::string name;
    // name starts empty and "/" is put in front only when the switch has no leading '/' or '-'.
    // For example "Foo:" becomes "/Foo:", while "-Foo:" is left alone.
    if (switchName.empty() || (switchName[0] != '/' && switchName[0] != '-'))
        name = "/";
    name.append(switchName);
    // The first case-insensitive match anywhere in the line wins, even one in the middle of a
    // longer word.
    for (std::size_t at = 0; at + name.size() <= strCommandLine.size(); ++at) {
        if (!EqualsNoCase(std::string_view(strCommandLine).substr(at, name.size()), name))
            continue;
        std::size_t from = at + name.size();
        std::size_t to;
        // A quoted value runs to the next quote, or to the end when no quote closes it. For
        // example /X:"a b" c gives "a b", while /X:a b gives "a".
        if (from < strCommandLine.size() && strCommandLine[from] == '"') {
            ++from;
            to = strCommandLine.find('"', from);
        } else {
            to = strCommandLine.find_first_of(" \t", from);
        }
        // npos passes through unchanged, so a value with no terminator runs to the end of the
        // line.
        strValue = strCommandLine.substr(from, to == std::string::npos ? std::string::npos : to - from);
        return true;
    }
    return false;
}

void CDataLocation::ApplyOverrides(const CStoredOverrides& stored, const std::string& strCommandLine)
{
    struct COverride {
        const char* name;
        const std::string* pStored;
        std::string* pValue;
        bool bFolder;
    };
    // Handles the folder first and then the file. Both use the same steps and differ only in the
    // existence check.
    for (const COverride& o : {COverride{"UserDataFolder", &stored.strFolder, &m_strUserDataFolder, true},
                               COverride{"UserDataFilePath", &stored.strFile, &m_strUserDataFilePath, false}}) {
        std::string value = *o.pStored;
        // The source text names the registry value unless a switch replaces it. It becomes the
        // data of any exception thrown below.
        std::string source = std::string("HKEY_CURRENT_USER\\") + stored.strKeyPath + kCurrentVersion + ": " +
                             o.name + " = " + value;
        std::string fromSwitch;
        const std::string switchName = std::string("/") + o.name + ":";
        if (FindSwitch(strCommandLine, switchName, fromSwitch)) {
            value = fromSwitch;
            source = switchName + fromSwitch;
        }
        *o.pValue = value;
        if (value.empty())
            continue;
        if (o.bFolder) {
            // Portable use: the data lives beside the program.
            if (EqualsNoCase(value, kApplicationFolder)) {
                const std::string& program = m_folders.m_strProgramFolder;
                *o.pValue = program.empty() ? std::string() : WithSlash(program);
                // The member is assigned before the throw, so after this error it holds an empty
                // string.
                if (program.empty())
                    throw CSystemErrorException(ERROR_PATH_NOT_FOUND, source);
                value = *o.pValue;
            }
            // A throw leaves the member set to the value that failed the check.
            if (!FolderExists(value))
                throw CSystemErrorException(ERROR_PATH_NOT_FOUND, source);
        } else if (!FileExists(value)) {
            throw CSystemErrorException(ERROR_FILE_NOT_FOUND, source);
        }
    }
}
