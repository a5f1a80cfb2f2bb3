// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Where sounds are actually played: the desktop's event-sound service, or a stand-in
// in tests. The player above it decides what to play and when to play it again.
class CSoundBackend {
public:
    // bFinished: the sound played to its end (not cancelled, not cut off).
    using Callback = std::function<void(bool bFinished)>;

    virtual ~CSoundBackend() = default;
    // Starts playing a file, or the theme's warning sound when file is empty. Returns
    // 0 when it plays, and onDone follows exactly once, on any thread (also from inside
    // Cancel); else a system error code, and onDone is never called.
    virtual int Start(std::uint32_t nId, const std::string& file, Callback onDone) = 0;
    // Stops the sound started with nId, if it still plays.
    virtual void Cancel(std::uint32_t nId) = 0;
};
