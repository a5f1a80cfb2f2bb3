// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/CanberraBackend.h"
#include "platform/EventLoop.h"
#include "platform/SoundBackend.h"
#include "platform/SoundPlayer.h"
#include "support/ChildProcess.h"
#include "support/LoopWait.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Name recorded in m_starts, and looked up in m_refusals, for a start with an empty file name,
// which is how the player asks for the warning sound.
constexpr const char* kWarning = "<warning>";

// Plays nothing; sounds end when the test says so, on a thread of their own as the
// sound service's do. A cancel reports at once, on the caller's thread, as it does.
class CFakeSoundBackend final : public CSoundBackend {
public:
    // The start is recorded even when refused. A refused start returns its error and keeps no
    // callback, so nothing counts as playing; an accepted one stores onDone under nId.
    int Start(std::uint32_t nId, const std::string& file, Callback onDone) override
    {
        m_starts.push_back(file.empty() ? kWarning : file);
        if (auto it = m_refusals.find(file.empty() ? kWarning : file); it != m_refusals.end())
            return it->second;
        m_playing[nId] = std::move(onDone);
        return 0;
    }
    // Unknown ids are ignored. The entry is erased before onDone runs, so a callback that starts
    // or cancels a sound finds it already gone.
    void Cancel(std::uint32_t nId) override
    {
        auto it = m_playing.find(nId);
        if (it == m_playing.end())
            return;
        Callback onDone = std::move(it->second);
        m_playing.erase(it);
        onDone(false);
    }
    // Ends the one sound that plays, from another thread.
    void EndPlaying(bool bFinished = true)
    {
        ASSERT_EQ(m_playing.size(), 1u);
        Callback onDone = std::move(m_playing.begin()->second);
        m_playing.clear();
        // The callback is moved out and the map cleared first; it then runs on a fresh thread that
        // is joined, so the player gets its end off the loop thread, yet the call is over when
        // this returns.
        std::thread([&onDone, bFinished] { onDone(bFinished); }).join();
    }

    std::map<std::string, int> m_refusals;  // file (or kWarning) -> error
    std::vector<std::string> m_starts;
    std::map<std::uint32_t, Callback> m_playing;
};

class SoundPlayerTest : public ::testing::Test {
protected:
    // Runs what was handed to the loop so far.
    void Drain()
    {
        // Tasks posted before this marker run first, so once bDone is set all earlier work has
        // run; fails if that takes over 2000 ms.
        bool bDone = false;
        m_loop.Post([&bDone] { bDone = true; });
        ASSERT_TRUE(RunLoopUntil(m_loop, [&bDone] { return bDone; }, 2000));
    }

    CEventLoop m_loop;
    CFakeSoundBackend m_backend;
    // Held by pointer so that a test can destroy the player while the loop and backend live on;
    // declared after both, it is built after them and destroyed first.
    std::unique_ptr<CSoundPlayer> m_pPlayer = std::make_unique<CSoundPlayer>(m_loop, m_backend);
};

struct CPlayCase {
    const char* pszName;
    std::string file;
    bool bLoop;
    // The errors the fake returns, keyed by file name or by kWarning.
    std::map<std::string, int> refusals;
    // Play's return value; anything but 0 means nothing plays, and the test then skips the end of
    // the sound.
    int nResult;
    std::vector<std::string> startsAfterPlay;
    std::vector<std::string> startsAfterEnd;  // once the sound played to its end
};

class SoundPlayerCases : public SoundPlayerTest, public ::testing::WithParamInterface<CPlayCase> {};

TEST_P(SoundPlayerCases, PlaysFallsBackAndLoops)
{
    const CPlayCase& c = GetParam();
    m_backend.m_refusals = c.refusals;
    EXPECT_EQ(m_pPlayer->Play(c.file, c.bLoop), c.nResult);
    EXPECT_THAT(m_backend.m_starts, ElementsAreArray(c.startsAfterPlay));
    // The player counts as playing exactly when Play returned 0.
    EXPECT_EQ(m_pPlayer->IsPlaying(), c.nResult == 0);
    if (c.nResult != 0)
        return;
    // An end with true makes a looping player start the same file again, while a single play
    // stops.
    m_backend.EndPlaying();
    Drain();
    EXPECT_THAT(m_backend.m_starts, ElementsAreArray(c.startsAfterEnd));
    EXPECT_EQ(m_pPlayer->IsPlaying(), c.bLoop);
}

// MissingOnce: the file is refused with 2 and the warning plays instead, so Play still returns 0.
// NothingPlays: with the warning refused too, Play returns the file's error (13), not the
// warning's (21). An empty name goes straight to the warning with no file tried.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundPlayerCases,
    ::testing::Values(
        CPlayCase{"Once", "a.wav", false, {}, 0, {"a.wav"}, {"a.wav"}},
        CPlayCase{"Loop", "a.wav", true, {}, 0, {"a.wav"}, {"a.wav", "a.wav"}},
        CPlayCase{"MissingOnce", "gone.wav", false, {{"gone.wav", 2}}, 0, {"gone.wav", kWarning},
                  {"gone.wav", kWarning}},
        // Each round tries the file again: it may be back.
        CPlayCase{"MissingLoop", "gone.wav", true, {{"gone.wav", 2}}, 0, {"gone.wav", kWarning},
                  {"gone.wav", kWarning, "gone.wav", kWarning}},
        CPlayCase{"NothingPlays", "bad.wav", false, {{"bad.wav", 13}, {kWarning, 21}}, 13, {"bad.wav", kWarning}, {}},
        CPlayCase{"EmptyName", "", false, {}, 0, {kWarning}, {kWarning}},
        CPlayCase{"EmptyNameNoDevice", "", true, {{kWarning, 21}}, 21, {kWarning}, {}}),
    [](const ::testing::TestParamInfo<CPlayCase>& c) { return c.param.pszName; });

TEST_F(SoundPlayerTest, StopEndsTheLoop)
{
    ASSERT_EQ(m_pPlayer->Play("a.wav", true), 0);
    // Stop cancels the backend's sound, and the fake reports false at once; that end must not
    // restart the loop, so nothing new starts after the drain.
    m_pPlayer->Stop();
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_TRUE(m_backend.m_playing.empty());
    Drain();
    EXPECT_THAT(m_backend.m_starts, ElementsAre("a.wav"));
    m_pPlayer->Stop();  // nothing plays: nothing to do
}

TEST_F(SoundPlayerTest, OneSoundAtATime)
{
    ASSERT_EQ(m_pPlayer->Play("a.wav", true), 0);
    // Playing b while a loops cancels a first; a's cancelled end must not restart a, and b, played
    // once, leaves the player idle when it ends.
    ASSERT_EQ(m_pPlayer->Play("b.wav", false), 0);
    EXPECT_EQ(m_backend.m_playing.size(), 1u);  // a was cancelled
    m_backend.EndPlaying();
    Drain();
    EXPECT_THAT(m_backend.m_starts, ElementsAre("a.wav", "b.wav"));
    EXPECT_FALSE(m_pPlayer->IsPlaying());
}

TEST_F(SoundPlayerTest, ASoundCutOffIsNotPlayedAgain)
{
    ASSERT_EQ(m_pPlayer->Play("a.wav", true), 0);
    // An end with false, as a cut-off sound reports, stops even a looping player.
    m_backend.EndPlaying(false);
    Drain();
    EXPECT_THAT(m_backend.m_starts, ElementsAre("a.wav"));
    EXPECT_FALSE(m_pPlayer->IsPlaying());
}

TEST_F(SoundPlayerTest, AnEndOnItsWayAfterThePlayerWentIsDropped)
{
    ASSERT_EQ(m_pPlayer->Play("a.wav", true), 0);
    m_backend.EndPlaying();  // handed to the loop, not yet run
    // The player is destroyed while its end waits on the loop; the queued task must find it gone
    // and start nothing.
    m_pPlayer.reset();
    Drain();
    EXPECT_THAT(m_backend.m_starts, ElementsAre("a.wav"));
}

// The sound service for real: a PulseAudio daemon of the test's own with a null sink.
class SoundOnPulseAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st {};
        // Skips rather than fails where the daemon is not installed.
        if (stat(kDaemon, &st) != 0)
            GTEST_SKIP() << "no PulseAudio daemon installed: " << kDaemon;
        // A socket in the temporary directory, so the test talks to its own daemon only.
        m_strServer = "unix:" + m_dir.Path() + "/native";
        // Runs in the foreground with no pid file, never exits when idle, plays into a null sink
        // and lets any client connect to the socket without authentication; the runtime path and
        // HOME point into the temporary directory.
        m_pDaemon = std::make_unique<CChildProcess>(
            std::vector<std::string>{kDaemon, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                                     "--log-target=stderr", "--load=module-null-sink sink_name=null",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_dir.Path() +
                                         "/native"},
            std::vector<std::string>{"PULSE_RUNTIME_PATH=" + m_dir.Path(), "HOME=" + m_dir.Path()});
        bool bUp = false;
        // Asks pactl for server info up to 100 times, 50 ms apart (about five seconds), until the
        // server answers.
        for (int i = 0; i < 100 && !bUp; ++i) {
            bUp = Pactl({"info"}).find("Server Name") != std::string::npos;
            if (!bUp)
                usleep(50000);
        }
        if (!bUp)
            GTEST_SKIP() << "the PulseAudio daemon could not be started here";
        // The old PULSE_SERVER is kept so that TearDown can put it back or remove it; then
        // PulseAudio clients in this process are pointed at the test's daemon.
        const char* pOld = std::getenv("PULSE_SERVER");
        m_bHadServer = pOld != nullptr;
        if (pOld)
            m_strOldServer = pOld;
        setenv("PULSE_SERVER", m_strServer.c_str(), 1);
    }
    void TearDown() override
    {
        // The player holds a reference to the backend, so it is destroyed first.
        m_pPlayer.reset();
        m_pBackend.reset();
        if (m_bHadServer)
            setenv("PULSE_SERVER", m_strOldServer.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

    std::string Pactl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"/usr/bin/pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        CChildProcess pactl(argv, {"PULSE_SERVER=" + m_strServer, "HOME=" + m_dir.Path()});
        // Waits at most 5000 and returns whatever the command printed, even if it failed.
        pactl.Wait(5000);
        return pactl.Out();
    }
    // The streams that play now, with their properties.
    std::string SinkInputs() { return Pactl({"list", "sink-inputs"}); }
    // Runs the loop, looking at what plays every 100 ms, until pred holds for it or
    // nMs pass; what played last.
    std::string PollSinkInputs(const std::function<bool(const std::string&)>& pred, unsigned nMs = 6000)
    {
        std::string out;
        // pred is checked before each wait, so output that already fits returns at once; after nMs
        // the last output is returned either way, and 6000 allows 61 checks.
        for (unsigned nWaited = 0; !pred(out = SinkInputs()) && nWaited < nMs; nWaited += 100)
            RunLoopFor(m_loop, 100);
        return out;
    }
    std::string WaitForSinkInput(const std::string& text)
    {
        return PollSinkInputs([&text](const std::string& out) { return out.find(text) != std::string::npos; });
    }
    // The first line holds the stream's "Sink Input #" number, so outputs with different first
    // lines show different streams.
    static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

    static constexpr const char* kDaemon = "/usr/bin/pulseaudio";
    CTempDir m_dir;
    std::string m_strServer;
    std::unique_ptr<CChildProcess> m_pDaemon;
    bool m_bHadServer = false;
    std::string m_strOldServer;
    CEventLoop m_loop;
    std::unique_ptr<CCanberraBackend> m_pBackend = std::make_unique<CCanberraBackend>();
    std::unique_ptr<CSoundPlayer> m_pPlayer = std::make_unique<CSoundPlayer>(m_loop, *m_pBackend);
};

TEST_F(SoundOnPulseAudioTest, LoopsUntilStopped)
{
    const std::string file = m_dir.Path() + "/tone.wav";
    WriteWavFile(file, 16, 150);
    ASSERT_EQ(m_pPlayer->Play(file, true), 0);
    const std::string first = WaitForSinkInput(file);
    // The file name is among the stream's properties, which ties the stream to this Play.
    ASSERT_THAT(first, HasSubstr("media.filename = \"" + file + "\""));
    // Each round is a new stream: the sound ended and was started again.
    const std::string again = PollSinkInputs([&](const std::string& out) {
        // Keeps polling until the file plays in a stream whose number differs from the first one.
        return out.find(file) != std::string::npos && FirstLine(out) != FirstLine(first);
    });
    EXPECT_THAT(again, HasSubstr("media.filename = \"" + file + "\""));
    EXPECT_NE(FirstLine(again), FirstLine(first));
    EXPECT_TRUE(m_pPlayer->IsPlaying());

    m_pPlayer->Stop();
    // Polled until no stream is listed; a stream left behind after Stop fails here after six
    // seconds.
    EXPECT_THAT(PollSinkInputs([](const std::string& out) { return out.find("Sink Input #") == std::string::npos; }),
                Not(HasSubstr("Sink Input #")));
}

TEST_F(SoundOnPulseAudioTest, OncePlaysToItsEnd)
{
    const std::string file = m_dir.Path() + "/byte.wav";
    WriteWavFile(file, 8, 100);
    ASSERT_EQ(m_pPlayer->Play(file, false), 0);
    // The end comes on the sound service's thread and reaches the player on the loop.
    EXPECT_TRUE(RunLoopUntil(m_loop, [&] { return !m_pPlayer->IsPlaying(); }, 5000));
}

TEST_F(SoundOnPulseAudioTest, UnplayableFilesGiveTheWarningSound)
{
    const std::string wide = m_dir.Path() + "/wide.wav";
    WriteWavFile(wide, 32, 100);  // 32-bit samples are not supported
    for (const std::string& file : {m_dir.Path() + "/missing.wav", wide}) {
        // Play returns 0 for a missing or unsupported file because the warning plays in its place,
        // and its event id shows which sound it is; Stop clears it before the next file.
        ASSERT_EQ(m_pPlayer->Play(file, true), 0) << file;
        EXPECT_THAT(WaitForSinkInput("dialog-warning"), HasSubstr("event.id = \"dialog-warning\"")) << file;
        m_pPlayer->Stop();
    }
}

TEST(CanberraErrors, MapToSystemCodes)
{
    // Not found, access, corrupt, unsupported, no device, and anything else.
    const std::pair<int, int> cases[] = {{0, 0}, {-9, 2}, {-13, 5}, {-7, 13}, {-1, 13}, {-12, 21}, {-5, 21}, {-15, 1}};
    // Each library code maps to one system code; 0 stays 0, and -15, outside the listed kinds,
    // gives 1.
    for (const auto& [nLibrary, nSystem] : cases)
        EXPECT_EQ(CCanberraBackend::SystemErrorFromCanberra(nLibrary), nSystem) << nLibrary;
}
}  // namespace
