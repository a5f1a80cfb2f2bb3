// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegStore.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/ErrorCodes.h"
#include "platform/FileOps.h"
#include "platform/RegDocument.h"

namespace {

bool ValidValueName(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

CRegStore::CRegStore(std::string path, std::string rootName)
    : m_strPath(std::move(path)), m_strRootName(std::move(rootName))
{
}

int CRegStore::Read(CRegDocument& doc) const
{
    std::string content;
    if (const int err = ReadFileBytes(m_strPath, content, kMaxFileSize); err != 0) {
        // No file (or no folder for it yet) is an empty store.
        if (err == ENOENT || err == ENOTDIR)
            return 0;
        if (err == EFBIG)
            return ERROR_INVALID_DATA;
        return SystemErrorFromErrno(err, m_strPath);
    }
    // Anything that does not parse is passed over (a hand-edited file must not stop the
    // program, and its good lines still count) and kept as it is when the file is
    // written again.
    doc.Parse(content);
    return 0;
}

int CRegStore::Write(const CRegDocument& doc) const
{
    if (const int code = CreateFolders(FolderOf(m_strPath)); code != 0)
        return code;
    const int err = ReplaceFile(m_strPath, doc.Text());
    return SystemErrorFromErrno(err, m_strPath);
}

bool CRegStore::KeyExists(const std::string& key) const
{
    std::vector<std::string_view> names;
    if (!CRegDocument::SplitKeyPath(key, names))
        return false;
    if (names.empty())
        return true;  // the root always exists
    CRegDocument doc(m_strRootName);
    return Read(doc) == 0 && doc.HasKey(names);
}

int CRegStore::CreateKey(const std::string& key)
{
    std::vector<std::string_view> names;
    if (!CRegDocument::SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    if (names.empty())
        return 0;
    CRegDocument doc(m_strRootName);
    if (const int code = Read(doc); code != 0)
        return code;
    if (doc.HasKey(names))
        return 0;
    doc.CreateKey(names);
    return Write(doc);
}

int CRegStore::DeleteKey(const std::string& key)
{
    std::vector<std::string_view> names;
    if (!CRegDocument::SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    if (names.empty())
        return ERROR_ACCESS_DENIED;  // the root cannot be deleted
    CRegDocument doc(m_strRootName);
    if (const int code = Read(doc); code != 0)
        return code;
    if (!doc.DeleteKey(names))
        return ERROR_FILE_NOT_FOUND;
    return Write(doc);
}

int CRegStore::QueryValue(const std::string& key, const std::string& name, CRegValue& out) const
{
    std::vector<std::string_view> names;
    if (!CRegDocument::SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    CRegDocument doc(m_strRootName);
    if (const int code = Read(doc); code != 0)
        return code;
    const CRegValue* value = doc.Find(names, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    out = *value;
    return 0;
}

int CRegStore::SetValue(const std::string& key, const std::string& name, const CRegValue& value)
{
    std::vector<std::string_view> names;
    if (!CRegDocument::SplitKeyPath(key, names) || !ValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    CRegDocument doc(m_strRootName);
    if (const int code = Read(doc); code != 0)
        return code;
    // An existing value keeps its place and the spelling of its name.
    doc.SetValue(names, name, value);
    return Write(doc);
}

int CRegStore::SetString(const std::string& key, const std::string& name, const std::string& text)
{
    return SetValue(key, name, CRegValue{REG_SZ, text});
}

int CRegStore::SetDword(const std::string& key, const std::string& name, std::uint32_t value)
{
    CRegValue data{REG_DWORD, std::string(4, '\0')};
    for (std::size_t i = 0; i < 4; ++i)
        data.m_data[i] = static_cast<char>(value >> (8 * i) & 0xff);
    return SetValue(key, name, data);
}
