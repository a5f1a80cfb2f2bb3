// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Value types as the registry numbers them; other numbers are kept as they are.
enum : std::uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4, REG_QWORD = 11 };

class CRegDocument;

struct CRegValue {
    std::uint32_t m_dwType = REG_NONE;
    // REG_SZ: the text (UTF-8, may hold a NUL written by hand); every other type: the raw bytes.
    std::string m_data;
};

// One registry root kept as a typed key/value text file in the ".reg" format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Olvar Zavodivov\Kestrelon\General]
//   "Polling Frequency"=dword:00001388
//   "Name"="text with \"quotes\" and \\ backslashes"
//   "Raw"=hex(b):01,00,00,00,00,00,00,00
//
// Key paths are given below the root, without the root's name ("Software\X\Y"),
// compared without case. Every call reads the file afresh, so changes made by another
// process are seen; every change rewrites the file through a temporary file and a
// rename, created readable by the owner only, keeping every line it did not change
// (comments and lines it cannot read included) byte for byte. Anything but a regular
// file is refused (access denied), never read. Failures return a system error code
// (0 on success); nothing throws.
class CRegStore {
public:
    // path: the file; rootName: the root as the file names it ("HKEY_CURRENT_USER").
    CRegStore(std::string path, std::string rootName);

    const std::string& Path() const { return m_strPath; }

    bool KeyExists(const std::string& key) const;
    // Creates the key and its parents; 0 or an error code.
    int CreateKey(const std::string& key);
    // Deletes the key with all its subkeys; 2 (file not found) when it does not exist.
    int DeleteKey(const std::string& key);

    // 2 (file not found) when the key or the value does not exist.
    int QueryValue(const std::string& key, const std::string& name, CRegValue& out) const;
    // Creates the key when missing.
    int SetValue(const std::string& key, const std::string& name, const CRegValue& value);
    int SetString(const std::string& key, const std::string& name, const std::string& text);
    int SetDword(const std::string& key, const std::string& name, std::uint32_t value);

    // No settings file is anywhere near this; a larger one is refused unread (13,
    // invalid data).
    static constexpr std::uint64_t kMaxFileSize = 16 * 1024 * 1024;

private:
    int Read(CRegDocument& doc) const;
    int Write(const CRegDocument& doc) const;

    std::string m_strPath;
    std::string m_strRootName;
};
