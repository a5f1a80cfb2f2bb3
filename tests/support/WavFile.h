// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

// Writes a mono PCM WAV file of a tone: nBits 8, 16 or 32, nMs long at 8000 Hz.
inline void WriteWavFile(const std::string& path, int nBits, unsigned nMs)
{
    const std::uint32_t nRate = 8000;
    // For example 250 ms gives 2000 frames.
    const std::uint32_t nFrames = nRate * nMs / 1000;
    // For example 16 bits gives 2 bytes per frame.
    const std::uint32_t nBytesPerFrame = static_cast<std::uint32_t>(nBits) / 8;
    const std::uint32_t nData = nFrames * nBytesPerFrame;
    std::ofstream out(path, std::ios::binary);
    // Writes the low nBytes of v in little-endian order, as WAV requires.
    auto put = [&out](std::uint32_t v, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data header, plus the samples.
    put(36 + nData, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(nRate, 4);
    put(nRate * nBytesPerFrame, 4);
    put(nBytesPerFrame, 2);
    put(static_cast<std::uint32_t>(nBits), 2);
    out << "data";
    put(nData, 4);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        // The tone is sin of the frame number times 0.3, giving a repeating wave.
        const double s = std::sin(i * 0.3);
        // 8-bit samples are unsigned around 128, while wider ones are signed and written as their
        // two's complement bytes.
        if (nBits == 8)
            put(static_cast<std::uint32_t>(128 + 60 * s), 1);
        else if (nBits == 16)
            put(static_cast<std::uint32_t>(static_cast<std::int32_t>(8000 * s)), 2);
        else
            put(static_cast<std::uint32_t>(static_cast<std::int32_t>(500000000 * s)), 4);
    }
}
