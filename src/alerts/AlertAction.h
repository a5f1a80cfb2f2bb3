// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

class CArchive;

// CSoundEvent and CBatch share their fields and their stored record; they differ in
// what their flags mean and what they do.
struct CAlertAction {
    virtual ~CAlertAction() = default;

    // The stored record; the classes differ in their count of reserved strings.
    void Serialize(CArchive& ar);
    virtual int ReservedStringCount() const = 0;

    std::string m_strName;  // not used; kept and stored
    std::uint32_t m_dwFlags = 0;
    std::string m_strFile;  // may contain field codes
};

enum : std::uint32_t {
    SOUND_ENABLED = 0x00010000,
    SOUND_REPEAT = 0x01000000,
    BATCH_ENABLED = 0x00010000,
    BATCH_REPEAT = 0x00001000,
};
