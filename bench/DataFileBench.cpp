// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a data file of 1000 monitors, against reading and writing the
// same bytes raw in the same run:
//  - Load: open, read, decode into the settings as at start-up, against open and read;
//  - Save: encode, then write beside the file and rename over it, against the same
//    write of the bytes already encoded; once without flushing to disk (the cost of
//    the program's own work) and once flushed as the program saves (the disk's cost).
// Also reported: encoding and decoding alone, in memory (decoding here replaces the
// 1000 monitors decoded before, as a second load would).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "persistence/Archive.h"
#include "persistence/DataFileIo.h"
#include "platform/FileOps.h"
#include "platform/Clock.h"
#include "platform/RegStore.h"
#include "settings/AppPrefs.h"

namespace {
constexpr int kMonitors = 1000;

class CBenchFiles {
public:
    CBenchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrelon-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_strDir = pattern;
        m_prefs.m_location.m_strUserDataFilePath = DataPath();
        m_prefs.m_dwLastRunVersion = m_prefs.m_dwAppVersion;
        for (int i = 0; i < kMonitors; ++i) {
            CServer* p = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
            p->m_strDescription = "Monitor " + std::to_string(i);
            p->m_strHost = "host-" + std::to_string(i) + ".example.org";
            p->m_strPort = "443";
            p->m_dwFlags |= SRV_ENABLED;
            p->m_nChecks = i;
            p->m_dtLastCheck = COleDateTime{46000.5, COleDateTime::valid};
        }
        WriteFileAtomically(DataPath(), Encode(), false);
        m_strBytes = ReadWholeFile(DataPath());
    }
    ~CBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }
    std::string DataPath() const { return m_strDir + "/Kestrelon.dat"; }
    std::string RawPath() const { return m_strDir + "/raw.dat"; }
    std::string Encode()
    {
        CArchive ar(DataPath());
        m_prefs.Serialize(ar);
        return ar.Buffer();
    }

    CSystemClock m_clock;
    std::string m_strDir;
    CRegStore m_root{m_strDir + "/registry.reg", "HKEY_CURRENT_USER"};
    CAppPrefs m_prefs{m_root, m_clock};
    std::string m_strBytes;
};

CBenchFiles& Files()
{
    static CBenchFiles files;
    return files;
}

// As at start-up: into settings that hold no monitors yet.
void BM_Load(benchmark::State& state)
{
    CBenchFiles& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        auto pPrefs = std::make_unique<CAppPrefs>(f.m_root, f.m_clock);
        pPrefs->m_location.m_strUserDataFilePath = f.DataPath();
        pPrefs->m_dwLastRunVersion = pPrefs->m_dwAppVersion;
        state.ResumeTiming();
        pPrefs->LoadDataFile();
        benchmark::DoNotOptimize(pPrefs->m_listServers.GetCount());
        state.PauseTiming();
        pPrefs.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_strBytes.size()));
}

void BM_LoadBaselineRawRead(benchmark::State& state)
{
    CBenchFiles& f = Files();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWholeFile(f.DataPath()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_strBytes.size()));
}

void BM_Save(benchmark::State& state)
{
    CBenchFiles& f = Files();
    const bool bSync = state.range(0) != 0;
    for (auto _ : state)
        WriteFileAtomically(f.DataPath(), f.Encode(), bSync);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_strBytes.size()));
}

void BM_SaveBaselineRawWrite(benchmark::State& state)
{
    CBenchFiles& f = Files();
    const bool bSync = state.range(0) != 0;
    for (auto _ : state)
        WriteFileAtomically(f.RawPath(), f.m_strBytes, bSync);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_strBytes.size()));
}

void BM_DecodeInMemory(benchmark::State& state)
{
    CBenchFiles& f = Files();
    for (auto _ : state) {
        CArchive ar(f.m_strBytes, f.DataPath());
        f.m_prefs.Serialize(ar);
    }
}

void BM_EncodeInMemory(benchmark::State& state)
{
    CBenchFiles& f = Files();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Encode());
}
}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBaselineRawRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Arg(0)->ArgName("sync")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBaselineRawWrite)->Arg(0)->ArgName("sync")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Arg(1)->ArgName("sync")->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_SaveBaselineRawWrite)->Arg(1)->ArgName("sync")->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_DecodeInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeInMemory)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
