// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/OleDateTime.h"

class CClock;
class CLogFileSink;
class CLogView;

// The one way to write an event line: time-stamped, shown in the log window (a
// transient line is replaced by the next one) and, for level 1, appended to the log
// file.
class CEventLog {
public:
    explicit CEventLog(const CClock& clock) : m_clock(clock) {}

    // level: -1 transient, 0 window only, anything else window and file.
    void LogEvent(int nLevel, const std::string& strText, bool bToWindow);
    // The same with the text made from a pattern and its inserts (FormatInserts).
    void LogEvent(int nLevel, std::string_view pattern, std::initializer_list<std::string_view> inserts,
                  bool bToWindow);

    // The window, while it exists.
    CLogView* m_pView = nullptr;
    // The log file, once settings are loaded.
    CLogFileSink* m_pFile = nullptr;
    // Sees every event with its level, text and finished line (the headless program
    // prints the lines); the text lies in the line, both valid during the call only.
    std::function<void(int nLevel, std::string_view text, const std::string& line)> m_fnEcho;

    bool IsTransientPending() const { return m_bTransientPending; }

private:
    // Puts the stamp and ": " in front of a line (left in place when the line starts
    // with them already); their length.
    std::size_t StartLine(std::string& line);
    // Shows, files and echoes a finished line, whose text starts at nPrefix.
    void Write(int nLevel, const std::string& line, std::size_t nPrefix, bool bToWindow);

    const CClock& m_clock;
    bool m_bTransientPending = false;
    COleDateTime m_lastStamp;
    // The stamp and ": ".
    std::string m_strPrefix;
    // The line being written: lines come by the thousand, so its storage is kept from
    // one to the next.
    std::string m_strLine;
    int m_nDepth = 0;  // lines under way
};
