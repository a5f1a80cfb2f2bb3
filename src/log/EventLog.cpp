// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/EventLog.h"

#include "log/LogFileSink.h"
#include "log/LogView.h"
#include "platform/Clock.h"
#include "platform/LineText.h"

void CEventLog::LogEvent(int nLevel, const std::string& strText, bool bToWindow)
{
    if (strText.empty())
        return;
    // Texts carry hosts, descriptions, file names and servers' replies: one event is
    // always one line, and nothing in it reaches a terminal as a control sequence.
    const std::string text = EscapeForLine(strText);
    // The text is used as it stands, never as a pattern. Lines come in bursts within one
    // second; the stamp is formatted once per second.
    const COleDateTime now = m_clock.Now();
    if (now.m_dt != m_lastStamp.m_dt || now.m_status != m_lastStamp.m_status || m_strStamp.empty()) {
        m_lastStamp = now;
        m_strStamp = now.Format("%Y-%m-%d %X");
    }
    const std::string line = m_strStamp + ": " + text;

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
        m_fnEcho(nLevel, text, line);
}
