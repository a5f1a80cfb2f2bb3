// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The lines of the log window, oldest first, kept within a capacity. A window binds
// to it through the observer; headless it is kept all the same.
class CLogView {
public:
    class CObserver {
    public:
        virtual ~CObserver() = default;
        virtual void OnLineAppended(const std::string& line) = 0;
        virtual void OnFirstLineDeleted() = 0;
        virtual void OnLastLineDeleted() = 0;
        virtual void OnCleared() = 0;
    };

    // Sets the capacity and deletes the oldest lines beyond it.
    void SetCapacity(std::int32_t nCapacity);
    std::int32_t GetCapacity() const { return m_nCapacity; }

    std::size_t GetCount() const { return m_nCount; }
    // Line nLine, 0 the oldest (below GetCount()).
    const std::string& Line(std::size_t nLine) const { return m_ring[Slot(nLine)]; }
    // A copy of the lines, oldest first.
    std::vector<std::string> Lines() const;

    void AppendLine(const std::string& line);
    void DeleteFirstLine();
    void DeleteLastLine();
    void Clear();

    void SetObserver(CObserver* pObserver) { m_pObserver = pObserver; }

private:
    static constexpr std::size_t kSmallestRing = 16;

    // A ring of nSize slots (at least GetCount()), with the lines from its start.
    void Reshape(std::size_t nSize);
    std::size_t Slot(std::size_t nLine) const
    {
        const std::size_t n = m_nFirst + nLine;
        return n < m_ring.size() ? n : n - m_ring.size();
    }

    std::int32_t m_nCapacity = 100;
    // The lines in a ring, from m_nFirst on: a full window drops a line for every line
    // it takes, and a transient line is replaced by the next, so the storage of a line
    // that went serves the next one.
    std::vector<std::string> m_ring;
    std::size_t m_nFirst = 0;
    std::size_t m_nCount = 0;
    CObserver* m_pObserver = nullptr;
};
