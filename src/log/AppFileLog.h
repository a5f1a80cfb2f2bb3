// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "log/LogFileSink.h"

class CArchive;
class CClock;

enum : std::uint32_t {
    LOG_TO_FILE = 0x00010000,      // file logging is on
    LOG_DATE_PREFIX = 0x00200000,  // each line starts with the local date "%Y-%m-%d "
};

// The log file and its settings (the preferences' m_log). Each line opens the file,
// checks its header, appends and closes it again, so other programs can read, move
// or delete the file at any time. A failure switches file logging off and says why.
//
// One class: a base log, an extended log and the program's log would be three
// classes of which only the last is ever made.
class CAppFileLog final : public CLogFileSink {
public:
    bool IsEnabled() const override { return (m_dwFlags & LOG_TO_FILE) != 0; }
    // Appends one event line (and the header into an empty file); never throws.
    void AppendLine(const std::string& line) override;

    // The stored record.
    void Serialize(CArchive& ar);

    std::string m_strPath;
    std::string m_strAux;  // never set by the program; kept as loaded
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_nAux = 0;    // never set by the program; kept as loaded
    std::int64_t m_tSaved = 0;  // seconds since 1970 of the last save

    // Where the local date of the prefix comes from; the system's time when null.
    const CClock* m_pClock = nullptr;
    // Told "File logging disabled: <reason>" when a line could not be written.
    std::function<void(const std::string& text)> m_fnDisabled;

private:
    void Write(const std::string& line);
    std::string DatePrefix() const;
};
