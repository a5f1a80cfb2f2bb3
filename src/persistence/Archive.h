// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/ArchiveException.h"
#include "platform/OleDateTime.h"
#include "persistence/ObListSelfCleaning.h"

// The byte encoding of the data file and of every record in it: little-endian 32-bit
// values, counts, UTF-16 strings (8-bit ones are read too), time values, date-times,
// 32-bit arrays and object lists whose class table and reference counter span the
// whole archive. An archive either stores into a buffer or loads from one; one
// serialisation routine per record serves both through the two-way members below.
//
// Loading never trusts a length or a count: one that asks for more bytes than are
// left is an end-of-file error before anything is allocated.
class CArchive {
public:
    // Loading from bytes, which must outlive the archive; strFileName names the file
    // in errors.
    CArchive(std::string_view data, std::string strFileName);
    CArchive(std::string&& data, std::string strFileName) = delete;
    // Storing into Buffer().
    explicit CArchive(std::string strFileName);

    bool IsStoring() const { return m_bStoring; }
    bool IsLoading() const { return !m_bStoring; }
    const std::string& GetFileName() const { return m_strFileName; }
    // What has been stored.
    const std::string& Buffer() const { return m_buffer; }
    // Bytes not yet loaded.
    std::size_t Remaining() const { return m_data.size() - m_nPos; }

    // Storing.
    void Write32(std::uint32_t n);
    void Write16(std::uint16_t n);
    void Write8(std::uint8_t n);
    void WriteRaw(const void* p, std::size_t n);
    void WriteCount(std::uint64_t n);
    void WriteString(std::string_view text);
    void WriteTime(std::int64_t t);
    void WriteDate(const COleDateTime& dt);
    void WriteArray(const std::vector<std::uint32_t>& values);

    // Loading.
    std::uint32_t Read32();
    std::uint16_t Read16();
    std::uint8_t Read8();
    void ReadRaw(void* p, std::size_t n);
    std::uint64_t ReadCount();
    std::string ReadString();
    std::int64_t ReadTime();
    COleDateTime ReadDate();
    void ReadArray(std::vector<std::uint32_t>& values);

    // Both directions: store the value, or load into it.
    void Value(std::uint32_t& n);
    void Value(std::int32_t& n);
    void Value(std::string& text);
    void Value(COleDateTime& dt);
    void Time(std::int64_t& t);
    void Raw(void* p, std::size_t n);
    void Array(std::vector<std::uint32_t>& values);
    // Reserved items: zeros, empty strings and null date-times when storing, read and
    // dropped when loading.
    void Reserved32(int n);
    void ReservedStrings(int n);
    void ReservedDates(int n);
    // An object list of one class; loading empties the list first (deleting its
    // objects) and creates one object per reference.
    template <class T>
    void ObjectList(CObListSelfCleaning<T>& list, std::string_view className);

    // A wrong magic or version in a record.
    [[noreturn]] void ThrowBadIndex() const;
    // A record's magic: stored as given; on load anything else is a bad index.
    void Magic(std::uint32_t dwMagic);
    // A record's version: stored as given; on load the version read, and a bad index
    // when it is newer than dwNewest.
    std::uint32_t Version(std::uint32_t dwNewest);

    // The time stamps records store ("now", seconds since 1970).
    std::int64_t m_tNow = static_cast<std::int64_t>(std::time(nullptr));

private:
    [[noreturn]] void Throw(CArchiveException::ECause cause) const;
    void CheckStoring() const;
    void CheckLoading() const;
    // Throws end of file unless n items of nSize bytes are left.
    void Need(std::uint64_t n, std::uint64_t nSize = 1) const;
    std::uint64_t ReadStringLength();
    std::uint64_t ReadEscaped16();
    void SkipString();

    // Object references. Storing: the tag of a new object of the class (a new class
    // tag the first time). Loading: false for a null reference, true when a new object
    // of the class follows; anything else is an error.
    void WriteNullReference();
    void WriteNewObjectTag(std::string_view className);
    bool ReadObjectTag(std::string_view className);

    bool m_bStoring;
    std::string m_strFileName;
    std::string m_buffer;
    std::string_view m_data;
    std::size_t m_nPos = 0;

    // The class table and the reference counter, across the whole archive.
    std::uint32_t m_nNextIndex = 1;
    std::map<std::string, std::uint32_t, std::less<>> m_storedClasses;
    // Loading: for each index from 0 (null), 0 for an object or 1 + the class's place
    // in m_loadedClasses.
    std::vector<std::uint32_t> m_loadedTable;
    std::vector<std::string> m_loadedClasses;
};

// The loads every record makes many of, inline: a direction check, a length check.
inline std::uint8_t CArchive::Read8()
{
    CheckLoading();
    Need(1);
    return static_cast<std::uint8_t>(m_data[m_nPos++]);
}

inline std::uint16_t CArchive::Read16()
{
    CheckLoading();
    Need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_nPos);
    m_nPos += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t CArchive::Read32()
{
    CheckLoading();
    Need(4);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_nPos);
    m_nPos += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void CArchive::CheckStoring() const
{
    if (!m_bStoring)
        Throw(CArchiveException::readOnly);
}

inline void CArchive::CheckLoading() const
{
    if (m_bStoring)
        Throw(CArchiveException::writeOnly);
}

inline void CArchive::Need(std::uint64_t n, std::uint64_t nSize) const
{
    if (n > Remaining() / nSize)
        Throw(CArchiveException::endOfFile);
}

template <class T>
void CArchive::ObjectList(CObListSelfCleaning<T>& list, std::string_view className)
{
    if (IsStoring()) {
        WriteCount(list.GetCount());
        for (auto& p : list) {
            if (!p) {
                WriteNullReference();
                continue;
            }
            WriteNewObjectTag(className);
            p->Serialize(*this);
        }
        return;
    }
    list.CleanUp();
    const std::uint64_t n = ReadCount();
    Need(n, 2);  // a reference takes at least two bytes
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!ReadObjectTag(className)) {
            list.AddTail(nullptr);
            continue;
        }
        auto p = std::make_unique<T>();
        p->Serialize(*this);
        list.AddTail(std::move(p));
    }
}
