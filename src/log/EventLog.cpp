// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/EventLog.h"

#include "log/LogFileSink.h"
#include "log/LogView.h"
#include "platform/Clock.h"

void CEventLog::LogEvent(int nLevel, const std::string& strText, bool bToWindow)
{
    if (strText.empty())
        return;
    // The text is used as it stands, never as a pattern.
    const std::string line = m_clock.Now().Format("%Y-%m-%d %X") + ": " + strText;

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
        m_fnEcho(nLevel, strText, line);
}
