// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

// An owning list of objects: emptying it or destroying it deletes every element.
// Elements may be null (an archive can hold a null reference); they are skipped when
// deleting and kept in place otherwise. Order is the insertion order.
template <class T>
class CObListSelfCleaning {
public:
    using List = std::list<std::unique_ptr<T>>;

    CObListSelfCleaning() = default;
    CObListSelfCleaning(const CObListSelfCleaning&) = delete;
    CObListSelfCleaning& operator=(const CObListSelfCleaning&) = delete;
    ~CObListSelfCleaning() { CleanUp(); }

    T* AddTail(std::unique_ptr<T> p)
    {
        T* raw = p.get();
        m_list.push_back(std::move(p));
        ++m_nVersion;
        return raw;
    }
    // Deletes every element, then the nodes.
    void CleanUp()
    {
        for (auto& p : m_list)
            p.reset();
        m_list.clear();
        ++m_nVersion;
    }
    // Takes p out of the list without deleting it; null when it is not there.
    std::unique_ptr<T> Detach(const T* p)
    {
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if (it->get() == p) {
                std::unique_ptr<T> out = std::move(*it);
                m_list.erase(it);
                ++m_nVersion;
                return out;
            }
        }
        return nullptr;
    }
    // The first element, or null when the list is empty.
    T* GetHead() const { return m_list.empty() ? nullptr : m_list.front().get(); }
    std::size_t GetCount() const { return m_list.size(); }
    // Changes whenever elements are added, taken out or deleted, so that what was
    // worked out from the elements can tell it is still current.
    std::uint64_t Version() const { return m_nVersion; }
    bool IsEmpty() const { return m_list.empty(); }

    typename List::iterator begin() { return m_list.begin(); }
    typename List::iterator end() { return m_list.end(); }
    typename List::const_iterator begin() const { return m_list.begin(); }
    typename List::const_iterator end() const { return m_list.end(); }

private:
    List m_list;
    std::uint64_t m_nVersion = 0;
};
