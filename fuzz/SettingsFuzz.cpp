// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file reader and its rewrite: any bytes are read without a crash and
// written back unchanged; after a value is set, created or its key deleted, reading
// the new text gives the value (or no key), and a value of another name or key reads
// as it did before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegDocument.h"

namespace {
// Returns a copy, so a value taken before an edit can still be compared once the document has
// changed.
std::optional<CRegValue> Find(const CRegDocument& doc, const std::vector<std::string_view>& names,
                              const std::string& name)
{
    const CRegValue* value = doc.Find(names, name);
    return value ? std::optional<CRegValue>(*value) : std::nullopt;
}

bool Same(const std::optional<CRegValue>& a, const std::optional<CRegValue>& b)
{
    // Two absent values count as equal; two present values must match in type and bytes.
    return a.has_value() == b.has_value() && (!a || (a->m_dwType == b->m_dwType && a->m_data == b->m_data));
}

// Compares byte by byte after tolower, so "Port" and "PORT" match but names of different length
// never do; this decides whether setting one name overwrites the other.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // 0 sets a value, 1 creates a key, 2 deletes a key.
    const int nOperation = input.ConsumeIntegralInRange<int>(0, 2);
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string name = input.ConsumeRandomLengthString(20);
    CRegValue value;
    value.m_dwType = input.PickValueInArray<std::uint32_t>({REG_SZ, REG_DWORD, REG_BINARY, REG_QWORD, 7});
    value.m_data = input.ConsumeRandomLengthString(40);
    // A DWORD is cut or zero-padded to exactly 4 bytes, e.g. "ab" becomes "ab\0\0".
    if (value.m_dwType == REG_DWORD)
        value.m_data.resize(4);
    const std::string otherKey = input.ConsumeRandomLengthString(40);
    const std::string otherName = input.ConsumeRandomLengthString(20);
    const std::string content = input.ConsumeRemainingBytesAsString();

    CRegDocument doc("HKEY_CURRENT_USER");
    doc.Parse(content);
    // Parsing alone must not rewrite anything: Text() has to give back exactly the bytes that were
    // read.
    if (doc.Text() != content)
        std::abort();  // nothing changed, nothing rewritten

    std::vector<std::string_view> names;
    std::vector<std::string_view> otherNames;
    // Only inputs whose paths split and whose name holds no line break go on to the edit checks.
    if (!CRegDocument::SplitKeyPath(key, names) || name.find_first_of("\r\n") != std::string::npos ||
        !CRegDocument::SplitKeyPath(otherKey, otherNames))
        return 0;
    const std::optional<CRegValue> otherBefore = Find(doc, otherNames, otherName);
    const bool bOtherKeyBefore = doc.HasKey(otherNames);

    // Paths are compared in lowered form, so two keys that differ only in case count as one key.
    bool bTouchesOther = CRegDocument::LowerPath(names) == CRegDocument::LowerPath(otherNames);
    if (nOperation == 0) {
        doc.SetValue(names, name, value);
        bTouchesOther = bTouchesOther && SameName(name, otherName);
    } else if (nOperation == 1) {
        doc.CreateKey(names);
        // Creating a key must leave every existing value as it was.
        bTouchesOther = false;
    } else {
        // An empty path would name the root, so deletion is not tried for it.
        if (names.empty())
            return 0;
        doc.DeleteKey(names);
        // Deleting also removes subkeys: deleting "a\b" touches "a\b\c", because that path's
        // lowered form starts with "a\b\".
        const std::string prefix = CRegDocument::LowerPath(names) + '\\';
        bTouchesOther = bTouchesOther || CRegDocument::LowerPath(otherNames).compare(0, prefix.size(), prefix) == 0;
    }

    CRegDocument again("HKEY_CURRENT_USER");
    again.Parse(doc.Text());
    if (nOperation == 0 && !Same(Find(again, names, name), value))
        std::abort();
    if (nOperation == 1 && !again.HasKey(names))
        std::abort();
    if (nOperation == 2 && again.HasKey(names))
        std::abort();
    // A value the edit did not touch must read as before, whether it was present or absent.
    if (!bTouchesOther && !Same(Find(again, otherNames, otherName), otherBefore))
        std::abort();
    // Outside deletion, a key that existed before must still exist.
    if (nOperation != 2 && bOtherKeyBefore && !again.HasKey(otherNames))
        std::abort();
    return 0;
}
