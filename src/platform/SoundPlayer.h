// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CEventLoop;
class CSoundBackend;

// The alert sound: one at a time, played asynchronously, once or in a loop until
// stopped. A file that is missing or cannot be played gives the theme's warning
// sound instead. Everything but the backend's completions runs on the loop's thread;
// those are handed to the loop.
class CSoundPlayer {
public:
    CSoundPlayer(CEventLoop& loop, CSoundBackend& backend);
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Replaces whatever plays. 0 when something plays (the file or the warning sound),
    // else the system error code of the file's refusal.
    int Play(const std::string& file, bool bLoop);
    void Stop();
    bool IsPlaying() const { return m_nId != 0; }

private:
    // Starts the current file, else the warning sound, under a new id.
    int StartCurrent();
    void OnDone(std::uint32_t nId, bool bFinished);

    CEventLoop& m_loop;
    CSoundBackend& m_backend;
    std::string m_strFile;
    bool m_bLoop = false;
    std::uint32_t m_nId = 0;  // of the sound that plays; 0 when none
    std::uint32_t m_nNextId = 1;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
