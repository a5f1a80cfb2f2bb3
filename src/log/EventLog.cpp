// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/EventLog.h"

#include "log/LogFileSink.h"
#include "log/LogView.h"
#include "platform/Clock.h"
#include "platform/LineText.h"
#include "platform/MessageFormat.h"

namespace {
// Marks a line under way. A line may log another while it is written (the log file
// reports that it was switched off); that one gets storage of its own.
class CWriting {
public:
    explicit CWriting(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~CWriting() { --m_nDepth; }
    CWriting(const CWriting&) = delete;
    CWriting& operator=(const CWriting&) = delete;
    bool IsNested() const { return m_nDepth > 1; }

private:
    int& m_nDepth;
};
}  // namespace

void CEventLog::LogEvent(int nLevel, std::string_view pattern, std::initializer_list<std::string_view> inserts,
                         bool bToWindow)
{
    if (m_nDepth > 0) {
        LogEvent(nLevel, FormatInserts(pattern, inserts), bToWindow);
        return;
    }
    // Formatted straight into the line; escaping has nothing to do in nearly every line.
    const std::size_t nPrefix = StartLine(m_strLine);
    AppendInserts(m_strLine, pattern, inserts);
    if (m_strLine.size() == nPrefix)
        return;
    EscapeForLineFrom(m_strLine, nPrefix);
    const CWriting writing(m_nDepth);
    Write(nLevel, m_strLine, nPrefix, bToWindow);
}

void CEventLog::LogEvent(int nLevel, const std::string& strText, bool bToWindow)
{
    if (strText.empty())
        return;
    // The text is used as it stands, never as a pattern.
    const CWriting writing(m_nDepth);
    std::string nestedLine;
    std::string& line = writing.IsNested() ? nestedLine : m_strLine;
    const std::size_t nPrefix = StartLine(line);
    AppendForLine(line, strText);
    Write(nLevel, line, nPrefix, bToWindow);
}

std::size_t CEventLog::StartLine(std::string& line)
{
    // Lines come in bursts within one second; the stamp is formatted once per second,
    // and it stays at the front of the kept line's storage meanwhile.
    const COleDateTime now = m_clock.Now();
    if (now.m_dt != m_lastStamp.m_dt || now.m_status != m_lastStamp.m_status || m_strPrefix.empty()) {
        m_lastStamp = now;
        m_strPrefix = now.Format("%Y-%m-%d %X").append(": ");
    }
    if (line.starts_with(m_strPrefix))
        line.resize(m_strPrefix.size());
    else
        line.assign(m_strPrefix);
    return m_strPrefix.size();
}

void CEventLog::Write(int nLevel, const std::string& line, std::size_t nPrefix, bool bToWindow)
{
    if (bToWindow && m_pView) {
        if (m_bTransientPending && m_pView->GetCount() > 0)
            m_pView->DeleteLastLine();
        const std::size_t n = m_pView->GetCount();
        const std::int32_t nCapacity = m_pView->GetCapacity();
        if (n > 0 && static_cast<long long>(n) >= nCapacity)
            m_pView->DeleteFirstLine();
        if (nCapacity != 0)
            m_pView->AppendLine(line);
        m_bTransientPending = nLevel == -1;
    }
    if (nLevel != 0 && nLevel != -1 && m_pFile && m_pFile->IsEnabled())
        m_pFile->AppendLine(line);
    if (m_fnEcho)
        m_fnEcho(nLevel, std::string_view(line).substr(nPrefix), line);
}
