// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/ExecutionFilter.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "alerts/AlertSubject.h"
#include "platform/ZAsyncSocket.h"

namespace {
// The names are read into buffers of this many characters, terminator included.
constexpr std::size_t kNameBuffer = 261;
constexpr std::size_t kTimeBuffer = 128;

std::string FormatTime(std::time_t t, bool bUtc, const char* pszFormat)
{
    std::tm tm{};
    // A time that cannot be converted gives an empty value rather than stopping the expansion.
    if (!(bUtc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)))
        return {};
    char buffer[kTimeBuffer];
    // strftime returns 0 when the text would not fit in 128 characters, so an overlong time gives
    // an empty string rather than a cut one.
    const std::size_t n = std::strftime(buffer, sizeof buffer, pszFormat, &tm);
    return std::string(buffer, n);
}

std::string ComputerName()
{
    char buffer[kNameBuffer];
    if (gethostname(buffer, sizeof buffer) != 0)
        return {};
    // gethostname may leave a truncated name without its terminator, so the last byte is forced to
    // one; a 300-character name comes out as its first 260.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string UserName()
{
    passwd pw{};
    passwd* pFound = nullptr;
    // A fixed 16 KiB work area; an entry that does not fit makes getpwuid_r fail with ERANGE and
    // the code expand to nothing.
    std::vector<char> work(16384);
    if (getpwuid_r(getuid(), &pw, work.data(), work.size(), &pFound) != 0 || !pFound)
        return {};
    std::string name = pFound->pw_name;
    // A name too long for the buffer is dropped whole, unlike the computer name, which is cut.
    return name.size() < kNameBuffer ? name : std::string();
}
}  // namespace

bool CExecutionFilter::ExpandCode(char c, std::string& out) const
{
    const CAlertSubject& m = *m_pContext;
    // The alert state is read once so that %S and %s always agree within one expansion.
    const bool bInAlert = m.IsInAlert();
    switch (c) {
    case 'h': out += m.GetHost(); return true;
    case 'H': out += m.GetDescription(); return true;
    case 'P': out += m.GetPortText(); return true;
    case 'p': out += std::to_string(m.GetPortNumber()); return true;
    case 'S': out += bInAlert ? "KO" : "OK"; return true;
    case 's': out += bInAlert ? "0" : "1"; return true;
    case 'e': out += std::to_string(m.GetLastError()); return true;
    case 'E': {
        std::string text;
        CZAsyncSocket::FormatError(m.GetLastError(), text);
        out += text;
        return true;
    }
    case 'd': out += FormatTime(m_tNow, false, "%x"); return true;
    case 't': out += FormatTime(m_tNow, false, "%X"); return true;
    case 'D': out += FormatTime(m_tNow, true, "%x"); return true;
    case 'T': out += FormatTime(m_tNow, true, "%X"); return true;
    case 'c': out += ComputerName(); return true;
    case 'u': out += UserName(); return true;
    default: return false;
    }
}
