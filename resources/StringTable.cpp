// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/StringTable.h"

#include <algorithm>
#include <vector>

#include "resources/StringsData.h"

namespace {

// strings.txt keeps its own order, so the entries are indexed by number once.
std::vector<const CStringEntry*> BuildIndex()
{
    // Pointers into the generated table, ordered by id so Find can binary-search them.
    std::vector<const CStringEntry*> index;
    index.reserve(g_stringTableSize);
    for (unsigned i = 0; i < g_stringTableSize; ++i)
        index.push_back(&g_stringTable[i]);
    // stable_sort keeps entries with equal ids in file order, so lookup finds the first one listed
    // in strings.txt.
    std::stable_sort(index.begin(), index.end(),
                     [](const CStringEntry* a, const CStringEntry* b) { return a->id < b->id; });
    return index;
}

const CStringEntry* Find(unsigned id)
{
    // Built once, on the first call; a function-local static is initialized only once, even when
    // several threads call.
    static const std::vector<const CStringEntry*> index = BuildIndex();
    const auto it = std::lower_bound(index.begin(), index.end(), id,
                                     [](const CStringEntry* entry, unsigned key) { return entry->id < key; });
    // lower_bound gives the first entry whose id is not less than the one wanted; only an exact
    // match counts.
    return it != index.end() && (*it)->id == id ? *it : nullptr;
}

}  // namespace

std::string LoadString(unsigned id)
{
    const CStringEntry* entry = Find(id);
    return entry != nullptr ? std::string(entry->text) : std::string();
}

std::string LoadStringLine(unsigned id, std::size_t line)
{
    const std::string text = LoadString(id);
    std::size_t start = 0;
    for (std::size_t i = 0; i < line; ++i) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
    const std::size_t end = text.find('\n', start);
    // The last line runs to the end of the text.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool HasString(unsigned id)
{
    // Tells an absent entry from one whose text is empty, which LoadString cannot do.
    return Find(id) != nullptr;
}
