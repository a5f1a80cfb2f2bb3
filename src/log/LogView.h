// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <deque>
#include <string>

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

    std::size_t GetCount() const { return m_lines.size(); }
    const std::deque<std::string>& Lines() const { return m_lines; }

    void AppendLine(const std::string& line);
    void DeleteFirstLine();
    void DeleteLastLine();
    void Clear();

    void SetObserver(CObserver* pObserver) { m_pObserver = pObserver; }

private:
    std::int32_t m_nCapacity = 100;
    std::deque<std::string> m_lines;
    // The storage of the last line deleted, for the next line: a full window drops a line
    // for every line it takes.
    std::string m_strSpare;
    CObserver* m_pObserver = nullptr;
};
