// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegStore.h"

// The text of one ".reg" file as its lines, for reading values and changing some:
// every line that is not changed is written back byte for byte where it was, including
// comments, blank lines and lines that do not parse, so a hand-edited file loses
// nothing but what is changed on purpose. A changed value is rewritten in place, a new
// one goes after the last value of its key, a new key at the end.
//
// Names are key paths below the root, split at backslashes; comparisons ignore case.
class CRegDocument {
public:
    explicit CRegDocument(std::string rootName) : m_strRootName(std::move(rootName)) {}

    void Parse(std::string_view content);
    std::string Text() const;

    // The key, or one below it, is named in the file.
    bool HasKey(const std::vector<std::string_view>& names) const;
    // The value as read (the last line of that name wins), or null.
    const CRegValue* Find(const std::vector<std::string_view>& names, const std::string& name) const;

    void CreateKey(const std::vector<std::string_view>& names);
    void SetValue(const std::vector<std::string_view>& names, const std::string& name, const CRegValue& value);
    // Removes the key's lines and its subkeys'; false when the file has no such key.
    bool DeleteKey(const std::vector<std::string_view>& names);

    // A key path as the file may hold it: names without empty parts or line breaks; a
    // single trailing backslash allowed.
    static bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& names);
    static std::string LowerPath(const std::vector<std::string_view>& names);

private:
    enum class EKind { kOther, kKey, kValue };
    struct CLine {
        EKind m_kind = EKind::kOther;
        std::string m_strText;  // the line (or the lines of a continued value) with its line ends
        bool m_bInKey = false;  // it stands below a key line that was understood
        std::string m_strKey;   // that key's lower-case path
        std::string m_strName;  // kKey: the path as written; kValue: the value's name
        CRegValue m_value;      // kValue
    };

    // The line of the key with this lower-case path (the first, if several), or -1.
    long FindKeyLine(const std::string& lowerPath) const;
    // The spelling of a key that has no line of its own but subkeys that have (its
    // first nNames names), or "" when there are none.
    std::string ImpliedSpelling(const std::string& lowerPath, std::size_t nNames) const;
    // Appends a key line (and its parents' when missing) at the end; the new line.
    std::size_t AppendKey(const std::vector<std::string_view>& names);
    void Insert(std::size_t nAt, CLine line);

    std::string m_strRootName;
    std::vector<CLine> m_lines;
};
