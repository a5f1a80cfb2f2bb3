// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogView.h"

void CLogView::SetCapacity(std::int32_t nCapacity)
{
    m_nCapacity = nCapacity;
    const std::size_t nKeep = nCapacity > 0 ? static_cast<std::size_t>(nCapacity) : 0;
    while (m_lines.size() > nKeep)
        DeleteFirstLine();
}

void CLogView::AppendLine(const std::string& line)
{
    m_strSpare.assign(line);
    m_lines.push_back(std::move(m_strSpare));
    m_strSpare.clear();
    if (m_pObserver)
        m_pObserver->OnLineAppended(m_lines.back());
}

void CLogView::DeleteFirstLine()
{
    if (m_lines.empty())
        return;
    m_strSpare = std::move(m_lines.front());
    m_lines.pop_front();
    if (m_pObserver)
        m_pObserver->OnFirstLineDeleted();
}

void CLogView::DeleteLastLine()
{
    if (m_lines.empty())
        return;
    m_strSpare = std::move(m_lines.back());
    m_lines.pop_back();
    if (m_pObserver)
        m_pObserver->OnLastLineDeleted();
}

void CLogView::Clear()
{
    m_lines.clear();
    if (m_pObserver)
        m_pObserver->OnCleared();
}
