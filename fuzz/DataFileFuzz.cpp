// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes given to the data file reader either load or fail with an archive error;
// nothing else may happen (the sanitizers and the malloc limit watch the rest). What
// loads is stored, and storing what that loads again gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persistence/Archive.h"
#include "platform/Clock.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"

namespace {
class CFixedClock final : public CClock {
public:
    COleDateTime Now() const override { return COleDateTime{46000.5, COleDateTime::valid}; }
    std::uint64_t TickMs() const override { return 0; }
};

std::string Store(CAppPrefs& prefs)
{
    CArchive out("fuzz.dat");
    out.m_tNow = 0;
    prefs.Serialize(out);
    return out.Buffer();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CRegStore root("/nonexistent/kestrelon-fuzz/registry.reg", "HKEY_CURRENT_USER");
    static const CFixedClock clock;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CAppPrefs prefs(root, clock);
    CArchive in(bytes, "fuzz.dat");
    try {
        prefs.Serialize(in);
    } catch (const CArchiveException&) {
        return 0;
    }
    const std::string stored = Store(prefs);
    CAppPrefs again(root, clock);
    CArchive reread(stored, "fuzz.dat");
    again.Serialize(reread);  // an exception here ends the run as a finding
    if (Store(again) != stored)
        std::abort();
    return 0;
}
