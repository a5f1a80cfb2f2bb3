// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegStore.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/ErrorCodes.h"
#include "platform/FileOps.h"

namespace {


// Only ASCII A to Z are folded, so bytes of multibyte UTF-8 names pass through unchanged and
// case-insensitive matching never alters them.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerAscii(c);
    return result;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Folding maps one byte to one byte, so strings of different lengths can never be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text)
{
    // '\r' is stripped too, because Read splits lines at '\n' only; CRLF files then parse like LF
    // ones.
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a non-hex character, which ParseHexNumber turns into a parse failure.
    return -1;
}

// 1 to maxDigits hex digits, nothing else.
bool ParseHexNumber(std::string_view text, std::size_t maxDigits, std::uint32_t& value)
{
    // The digit cap keeps the result within 32 bits: with 8, "ffffffff" fills value exactly and a
    // ninth digit is refused instead of overflowing. "1388" gives 0x1388, which is 5000.
    if (text.empty() || text.size() > maxDigits)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// Splits a key path into its names. A single trailing backslash is allowed (key
// paths are often kept with one); a leading one, empty names or line breaks are not.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& names)
{
    // On a false return names may still hold the names split before the bad one, so callers use it
    // only when true comes back.
    names.clear();
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    // "Software\X\" gives {"Software","X"}; "" or a lone "\" gives no names, meaning the root
    // itself.
    if (path.empty())
        return true;
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        // A leading backslash or a doubled one ("a\\b") yields an empty name here and fails the
        // whole path.
        if (name.empty())
            return false;
        names.push_back(name);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// A quoted string starting at text[0] == '"': its unescaped contents and the rest of
// the text after the closing quote; false when the quote is never closed.
bool ParseQuoted(std::string_view text, std::string& value, std::string_view& rest)
{
    value.clear();
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return false;
}

std::string Quote(std::string_view text)
{
    // Escapes only " and \, the inverse of ParseQuoted; CR, LF and NUL go out unescaped, which is
    // why FormatValue writes such text as hex(1).
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

// "aa,bb,cc" (blanks allowed around the bytes, a trailing comma tolerated).
bool ParseHexBytes(std::string_view list, std::string& bytes)
{
    bytes.clear();
    list = TrimRight(TrimLeft(list));
    // A blank list is zero bytes and succeeds, so "hex:" alone is an empty binary value.
    if (list.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(',', start);
        const std::string_view token =
            TrimRight(TrimLeft(list.substr(start, end == std::string_view::npos ? end : end - start)));
        if (token.empty())
            return end == std::string_view::npos && start == list.size();  // only after a last comma
        std::uint32_t byte = 0;
        // Two digits at most per byte, so "100" is refused rather than truncated.
        if (!ParseHexNumber(token, 2, byte))
            return false;
        bytes += static_cast<char>(byte);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The text after '=' of a value line.
bool ParseData(std::string_view data, CRegValue& value)
{
    data = TrimRight(TrimLeft(data));
    if (!data.empty() && data.front() == '"') {
        std::string_view rest;
        // Anything but blanks after the closing quote rejects the value.
        if (!ParseQuoted(data, value.m_data, rest) || !TrimLeft(rest).empty())
            return false;
        value.m_dwType = REG_SZ;
        return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
        std::uint32_t number = 0;
        // 1 to 8 hex digits after "dword:", stored little-endian in four bytes: dword:00001388
        // becomes 88 13 00 00.
        if (!ParseHexNumber(data.substr(6), 8, number))
            return false;
        value.m_dwType = REG_DWORD;
        value.m_data.clear();
        for (int i = 0; i < 4; ++i)
            value.m_data += static_cast<char>(number >> (8 * i) & 0xff);
        return true;
    }
    std::uint32_t type = REG_BINARY;
    std::string_view list;
    if (StartsWithNoCase(data, "hex:")) {
        list = data.substr(4);
    } else if (StartsWithNoCase(data, "hex(")) {
        // The type number is hex, so hex(b) is 11 (REG_QWORD); "hex():" leaves an empty number and
        // fails.
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), 8, type))
            return false;
        list = data.substr(close + 2);
    } else {
        return false;
    }
    if (!ParseHexBytes(list, value.m_data))
        return false;
    value.m_dwType = type;
    // Text written as bytes carries its terminating NUL; the text itself does not.
    if (type == REG_SZ && !value.m_data.empty() && value.m_data.back() == '\0')
        value.m_data.pop_back();
    return true;
}

// "hex(N):" followed by the bytes, wrapped the way the format's editors do.
std::string HexData(std::string prefix, std::string_view bytes, std::size_t nameLength)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string result = std::move(prefix);
    // column estimates the output width so far: the name part, '=' and the prefix. After each
    // comma past column 75 a backslash, newline and two-space indent follow, resetting it to 2;
    // the last byte gets no comma, so no break follows it. Read joins such lines back.
    std::size_t column = nameLength + 1 + result.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        result += kDigits[byte >> 4];
        result += kDigits[byte & 0xf];
        column += 2;
        if (i + 1 < bytes.size()) {
            result += ',';
            ++column;
            if (column > 75) {
                result += "\\\n  ";
                column = 2;
            }
        }
    }
    return result;
}

std::string FormatValue(const std::string& name, const CRegValue& value)
{
    // An empty name is the key's default value, written "@".
    std::string line = name.empty() ? std::string("@") : Quote(name);
    line += '=';
    const std::string& data = value.m_data;
    if (value.m_dwType == REG_SZ) {
        // The explicit length 3 puts the NUL into the search set; a plain literal would end at it.
        if (data.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos)
            return line + Quote(data);
        // No escape exists for these in a quoted string: store the text as bytes.
        return line + HexData("hex(1):", data + '\0', line.size());
    }
    // A DWORD whose data is not exactly 4 bytes falls through to the generic hex(4) form.
    if (value.m_dwType == REG_DWORD && data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
        char text[16];
        std::snprintf(text, sizeof(text), "dword:%08x", number);
        return line + text;
    }
    if (value.m_dwType == REG_BINARY)
        return line + HexData("hex:", data, line.size());
    char prefix[24];
    // Any other type is written with its number in hex, e.g. hex(b):...; the largest,
    // "hex(ffffffff):", fits the buffer.
    std::snprintf(prefix, sizeof(prefix), "hex(%x):", value.m_dwType);
    return line + HexData(prefix, data, line.size());
}

bool ValidValueName(const std::string& name)
{
    // A line break in a name would split its line, and Quote cannot escape one; quotes and
    // backslashes it does escape.
    return name.find_first_of("\r\n") == std::string::npos;
}

std::vector<std::pair<std::string, CRegValue>>::iterator FindValue(
    std::vector<std::pair<std::string, CRegValue>>& values, const std::string& name)
{
    // Linear and case-insensitive; values stay in the order they were added, so file order is kept
    // on rewrite.
    auto it = values.begin();
    while (it != values.end() && !EqualNoCase(it->first, name))
        ++it;
    return it;
}

// The key of the given names, created with its parents when missing. A new name keeps
// the spelling of its existing parent.
template <typename Keys, typename Key>
Key& EnsureKey(Keys& keys, const std::vector<std::string_view>& names)
{
    if (names.empty())
        return keys[""];
    std::string lowerPath;
    std::string name;
    Key* key = nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            lowerPath += '\\';
            name += '\\';
        }
        lowerPath += Lower(names[i]);
        name += names[i];
        // An existing parent keeps its stored spelling, and name takes it over, so creating
        // "software\New" under a stored "Software" records "Software\New".
        auto [it, inserted] = keys.try_emplace(lowerPath);
        if (inserted)
            it->second.m_strName = name;
        else
            name = it->second.m_strName;
        key = &it->second;
    }
    return *key;
}

std::string LowerPath(const std::vector<std::string_view>& names)
{
    // Joins exactly as EnsureKey builds its map keys, so lookups by this path find entries it
    // created.
    std::string path;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            path += '\\';
        path += Lower(names[i]);
    }
    return path;
}

}  // namespace

CRegStore::CRegStore(std::string path, std::string rootName)
    : m_strPath(std::move(path)), m_strRootName(std::move(rootName))
{
}

int CRegStore::Read(CKeys& keys) const
{
    // Cleared first, so a missing file or a failure leaves keys empty.
    keys.clear();
    std::string content;
    if (const int err = ReadFileBytes(m_strPath, content); err != 0) {
        // No file (or no folder for it yet) is an empty store.
        if (err == ENOENT || err == ENOTDIR)
            return 0;
        return SystemErrorFromErrno(err, m_strPath);
    }

    std::vector<std::string_view> lines;
    {
        const std::string_view all(content);
        std::size_t start = 0;
        // Lines are split at '\n' only; a last line without one is still taken, and empty content
        // gives no lines.
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }

    // Anything that does not parse is skipped: a hand-edited file must not stop the
    // program, and its good lines still count.
    CKey* current = nullptr;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TrimRight(TrimLeft(lines[i]));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // Reset before parsing, so values below an unreadable or foreign key line are skipped,
            // not given to the previous key.
            current = nullptr;
            // The last ']' closes the header, so a ']' inside a name survives.
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos)
                continue;
            const std::string_view full = line.substr(1, close - 1);
            if (!StartsWithNoCase(full, m_strRootName))
                continue;
            std::string_view below = full.substr(m_strRootName.size());
            if (!below.empty()) {
                // Rejects headers like "[HKEY_CURRENT_USERX]" that merely start with the root's
                // name.
                if (below.front() != '\\')
                    continue;
                below.remove_prefix(1);
                // "[ROOT\]" is skipped; a bare "[ROOT]" leaves below empty and selects the root.
                if (below.empty())
                    continue;
            }
            if (SplitKeyPath(below, names))
                current = &EnsureKey<CKeys, CKey>(keys, names);
            continue;
        }
        if (current == nullptr || (line.front() != '"' && line.front() != '@'))
            continue;

        std::string name;
        std::string_view rest;
        if (line.front() == '@') {
            // '@' is the default value, with an empty name.
            rest = line.substr(1);
        } else if (!ParseQuoted(line, name, rest)) {
            continue;
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=')
            continue;
        std::string data(TrimLeft(rest.substr(1)));
        // Byte lists may go on over several lines, each but the last ending in '\'.
        if (StartsWithNoCase(data, "hex")) {
            // Only hex data continues; each joined line is trimmed, and a final backslash with no
            // line after it stays in the data and fails ParseData.
            while (!data.empty() && data.back() == '\\' && i + 1 < lines.size()) {
                data.pop_back();
                data += TrimRight(TrimLeft(lines[++i]));
            }
        }
        CRegValue value;
        if (!ParseData(data, value))
            continue;
        // A repeated name replaces the earlier value but keeps its position and first spelling.
        auto it = FindValue(current->m_values, name);
        if (it != current->m_values.end())
            it->second = std::move(value);
        else
            current->m_values.emplace_back(std::move(name), std::move(value));
    }
    return 0;
}

int CRegStore::Write(const CKeys& keys) const
{
    // Every key block is preceded by its header and followed by a blank line; parents exist as
    // their own entries because EnsureKey created them.
    std::string content = "REGEDIT4\n\n";
    for (const auto& [lowerPath, key] : keys) {
        content += '[';
        content += m_strRootName;
        if (!key.m_strName.empty()) {
            content += '\\';
            content += key.m_strName;
        }
        content += "]\n";
        for (const auto& [name, value] : key.m_values) {
            content += FormatValue(name, value);
            content += '\n';
        }
        content += '\n';
    }

    // The file's folder is created first, so a store whose folder does not exist yet can still be
    // written.
    if (const int code = CreateFolders(FolderOf(m_strPath)); code != 0)
        return code;
    const int err = ReplaceFile(m_strPath, content);
    return SystemErrorFromErrno(err, m_strPath);
}

bool CRegStore::KeyExists(const std::string& key) const
{
    std::vector<std::string_view> names;
    // Any read failure or bad path counts as absent; the root is reported without reading the
    // file.
    if (!SplitKeyPath(key, names))
        return false;
    if (names.empty())
        return true;  // the root always exists
    CKeys keys;
    return Read(keys) == 0 && keys.count(LowerPath(names)) != 0;
}

int CRegStore::CreateKey(const std::string& key)
{
    std::vector<std::string_view> names;
    if (!SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    if (names.empty())
        return 0;
    CKeys keys;
    if (const int code = Read(keys); code != 0)
        return code;
    // An existing key returns without writing, so the file is left untouched.
    if (keys.count(LowerPath(names)) != 0)
        return 0;
    EnsureKey<CKeys, CKey>(keys, names);
    return Write(keys);
}

int CRegStore::DeleteKey(const std::string& key)
{
    std::vector<std::string_view> names;
    if (!SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    if (names.empty())
        return ERROR_ACCESS_DENIED;  // the root cannot be deleted
    CKeys keys;
    if (const int code = Read(keys); code != 0)
        return code;
    const std::string path = LowerPath(names);
    if (keys.erase(path) == 0)
        return ERROR_FILE_NOT_FOUND;
    // The backslash in the prefix keeps "a\b" from removing a sibling such as "a\bc" while
    // removing "a\b\c".
    const std::string childPrefix = path + '\\';
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->first.compare(0, childPrefix.size(), childPrefix) == 0)
            it = keys.erase(it);
        else
            ++it;
    }
    return Write(keys);
}

int CRegStore::QueryValue(const std::string& key, const std::string& name, CRegValue& out) const
{
    std::vector<std::string_view> names;
    if (!SplitKeyPath(key, names))
        return ERROR_INVALID_PARAMETER;
    CKeys keys;
    if (const int code = Read(keys); code != 0)
        return code;
    const auto found = keys.find(LowerPath(names));
    if (found == keys.end())
        return ERROR_FILE_NOT_FOUND;
    // Both the key and the value name match without case; an empty name is the default value.
    const auto it = FindValue(found->second.m_values, name);
    if (it == found->second.m_values.end())
        return ERROR_FILE_NOT_FOUND;
    out = it->second;
    return 0;
}

int CRegStore::SetValue(const std::string& key, const std::string& name, const CRegValue& value)
{
    std::vector<std::string_view> names;
    if (!SplitKeyPath(key, names) || !ValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    CKeys keys;
    if (const int code = Read(keys); code != 0)
        return code;
    // Missing keys and parents are created, with the spelling rule of EnsureKey.
    CKey& target = EnsureKey<CKeys, CKey>(keys, names);
    // An existing value keeps its place and the spelling of its name.
    auto it = FindValue(target.m_values, name);
    if (it != target.m_values.end())
        it->second = value;
    else
        target.m_values.emplace_back(name, value);
    return Write(keys);
}

int CRegStore::SetString(const std::string& key, const std::string& name, const std::string& text)
{
    return SetValue(key, name, CRegValue{REG_SZ, text});
}

int CRegStore::SetDword(const std::string& key, const std::string& name, std::uint32_t value)
{
    // Little-endian, as ParseData stores a dword: 5000 becomes 88 13 00 00 and is written
    // dword:00001388.
    CRegValue data{REG_DWORD, std::string(4, '\0')};
    for (std::size_t i = 0; i < 4; ++i)
        data.m_data[i] = static_cast<char>(value >> (8 * i) & 0xff);
    return SetValue(key, name, data);
}
