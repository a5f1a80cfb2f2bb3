// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogView.h"

#include <algorithm>
#include <utility>

void CLogView::SetCapacity(std::int32_t nCapacity)
{
    m_nCapacity = nCapacity;
    // A zero or negative capacity keeps no lines: with capacity -1 the loop deletes every line,
    // and the observer hears of each deletion one at a time.
    const std::size_t nKeep = nCapacity > 0 ? static_cast<std::size_t>(nCapacity) : 0;
    // The oldest lines go first, so m_nFirst has already moved past them when Reshape copies only
    // the lines kept. For example, 64 slots with capacity 20 gives 64 > 2 × 20, so the ring
    // shrinks to 20 slots; capacity 5 shrinks it to 16 instead.
    while (m_nCount > nKeep)
        DeleteFirstLine();
    // A ring made for a larger window gives back what the smaller one cannot use.
    if (m_ring.size() > 2 * std::max<std::size_t>(nKeep, kSmallestRing))
        Reshape(std::max<std::size_t>(nKeep, kSmallestRing));
}

void CLogView::Reshape(std::size_t nSize)
{
    // Callers pass at least m_nCount slots. The lines land in slots 0 to count-1 in age order,
    // which is why m_nFirst becomes 0.
    std::vector<std::string> ring(nSize);
    for (std::size_t i = 0; i < m_nCount; ++i)
        ring[i] = std::move(m_ring[Slot(i)]);
    m_ring = std::move(ring);
    m_nFirst = 0;
}

std::vector<std::string> CLogView::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_nCount);
    for (std::size_t i = 0; i < m_nCount; ++i)
        lines.push_back(Line(i));
    return lines;
}

void CLogView::AppendLine(const std::string& line)
{
    // The ring grows only when every slot holds a line: 0 slots become 16, then 32, 64 and so on.
    // The capacity is not checked here; SetCapacity trims to it.
    if (m_nCount == m_ring.size())
        Reshape(m_ring.empty() ? kSmallestRing : 2 * m_ring.size());
    std::string& slot = m_ring[Slot(m_nCount)];
    // assign reuses whatever storage the slot's old string still holds.
    slot.assign(line);
    ++m_nCount;
    if (m_pObserver)
        m_pObserver->OnLineAppended(slot);
}

void CLogView::DeleteFirstLine()
{
    if (m_nCount == 0)
        return;
    // Only the start moves; the dropped string stays in its slot for a later append to reuse.
    m_nFirst = Slot(1);
    --m_nCount;
    if (m_pObserver)
        m_pObserver->OnFirstLineDeleted();
}

void CLogView::DeleteLastLine()
{
    if (m_nCount == 0)
        return;
    --m_nCount;
    if (m_pObserver)
        m_pObserver->OnLastLineDeleted();
}

void CLogView::Clear()
{
    // The strings stay in the ring, so their storage serves later lines.
    m_nFirst = 0;
    m_nCount = 0;
    if (m_pObserver)
        m_pObserver->OnCleared();
}
