// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/SoundBackend.h"

struct ca_context;

// Plays through libcanberra (PulseAudio, PipeWire or ALSA, whichever its drivers
// reach). The library is loaded and the connection made at the first sound, so a
// program that never plays one never maps it nor touches the sound server.
class CCanberraBackend final : public CSoundBackend {
public:
    CCanberraBackend() = default;
    // Cancels what plays; completions already on their way are still called.
    ~CCanberraBackend() override;
    CCanberraBackend(const CCanberraBackend&) = delete;
    CCanberraBackend& operator=(const CCanberraBackend&) = delete;

    int Start(std::uint32_t nId, const std::string& file, Callback onDone) override;
    void Cancel(std::uint32_t nId) override;

    // A library error as the system error code that the alert texts are written for.
    static int SystemErrorFromCanberra(int nError);

private:
    ca_context* m_pContext = nullptr;
};
