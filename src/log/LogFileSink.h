// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Where event lines of level 1 go besides the window: the log file.
class CLogFileSink {
public:
    virtual ~CLogFileSink() = default;
    // Whether file logging is on.
    virtual bool IsEnabled() const = 0;
    // Appends one finished line; failures are handled by the file itself.
    virtual void AppendLine(const std::string& line) = 0;
};
