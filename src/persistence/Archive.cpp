// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/Archive.h"

#include <cstring>

#include "persistence/CodePage.h"
#include "persistence/Utf16.h"

namespace {
constexpr std::uint32_t kTimeMarker = 0x8000000A;
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;
// Object reference tags.
constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint16_t kSchema = 1;
}  // namespace

CArchive::CArchive(std::string_view data, std::string strFileName)
    : m_bStoring(false), m_strFileName(std::move(strFileName)), m_data(data)
{
    // The loading table starts with the null entry, so later entries take indices from 1 on,
    // matching m_nNextIndex on the storing side.
    m_loadedTable.push_back(0);  // index 0 is the null reference
}

CArchive::CArchive(std::string strFileName) : m_bStoring(true), m_strFileName(std::move(strFileName))
{
    m_buffer.reserve(4096);
}

void CArchive::Throw(CArchiveException::ECause cause) const
{
    throw CArchiveException(cause, m_strFileName);
}

void CArchive::Magic(std::uint32_t dwMagic)
{
    // When storing, dw carries the given magic out; when loading, Value overwrites it with the
    // file's value, which must match.
    std::uint32_t dw = dwMagic;
    Value(dw);
    if (dw != dwMagic)
        ThrowBadIndex();
}

std::uint32_t CArchive::Version(std::uint32_t dwNewest)
{
    std::uint32_t dw = dwNewest;
    Value(dw);
    // Older versions are returned so the record can branch on them; only newer ones are rejected.
    if (dw > dwNewest)
        ThrowBadIndex();
    return dw;
}

void CArchive::ThrowBadIndex() const
{
    Throw(CArchiveException::badIndex);
}

// Storing.

void CArchive::Write8(std::uint8_t n)
{
    CheckStoring();
    m_buffer += static_cast<char>(n);
}

void CArchive::Write16(std::uint16_t n)
{
    CheckStoring();
    // Little-endian, low byte first: 0x1234 becomes the bytes 34 12.
    const char bytes[2] = {static_cast<char>(n), static_cast<char>(n >> 8)};
    m_buffer.append(bytes, 2);
}

void CArchive::Write32(std::uint32_t n)
{
    CheckStoring();
    const char bytes[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 24)};
    m_buffer.append(bytes, 4);
}

void CArchive::WriteRaw(const void* p, std::size_t n)
{
    CheckStoring();
    m_buffer.append(static_cast<const char*>(p), n);
}

void CArchive::WriteCount(std::uint64_t n)
{
    // An all-ones value marks an escape, so 0xFFFF itself must take the wider form. For example,
    // 70000 (0x11170) is written FF FF, then 70 11 01 00.
    if (n < 0xFFFF) {
        Write16(static_cast<std::uint16_t>(n));
        return;
    }
    Write16(0xFFFF);
    if (n < 0xFFFFFFFF) {
        Write32(static_cast<std::uint32_t>(n));
        return;
    }
    Write32(0xFFFFFFFF);
    Write32(static_cast<std::uint32_t>(n));
    Write32(static_cast<std::uint32_t>(n >> 32));
}

void CArchive::WriteString(std::string_view text)
{
    CheckStoring();
    // Always the UTF-16 form: FF, the Unicode marker, then the length in code units.
    Write8(0xFF);
    Write16(kUnicodeMarker);
    // In pure ASCII each byte is one UTF-16 unit, so the UTF-8 conversion is skipped.
    bool bAscii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            bAscii = false;
            break;
        }
    }
    std::u16string units;
    if (!bAscii)
        units = Utf8ToUtf16(text);
    const std::uint64_t n = bAscii ? text.size() : units.size();
    // The length is one byte below FF. For example, 300 units is written FF, then 2C 01. From
    // 0xFFFE on it escapes to 32 bits, and from 0xFFFFFFFF on it escapes to 64 bits.
    if (n < 0xFF) {
        Write8(static_cast<std::uint8_t>(n));
    } else {
        Write8(0xFF);
        if (n < 0xFFFE) {
            Write16(static_cast<std::uint16_t>(n));
        } else {
            Write16(0xFFFF);
            if (n < 0xFFFFFFFF) {
                Write32(static_cast<std::uint32_t>(n));
            } else {
                Write32(0xFFFFFFFF);
                Write32(static_cast<std::uint32_t>(n));
                Write32(static_cast<std::uint32_t>(n >> 32));
            }
        }
    }
    // The buffer grows once for all units, and each unit is written low byte first.
    const std::size_t at = m_buffer.size();
    m_buffer.resize(at + 2 * n);
    char* out = m_buffer.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = bAscii ? static_cast<char16_t>(text[i]) : units[i];
        out[2 * i] = static_cast<char>(u & 0xFF);
        out[2 * i + 1] = static_cast<char>(u >> 8);
    }
}

void CArchive::WriteTime(std::int64_t t)
{
    // The 64-bit form always follows the marker; ReadTime also accepts a bare 32-bit time.
    Write32(kTimeMarker);
    const auto u = static_cast<std::uint64_t>(t);
    Write32(static_cast<std::uint32_t>(u));
    Write32(static_cast<std::uint32_t>(u >> 32));
}

void CArchive::WriteDate(const COleDateTime& dt)
{
    Write32(static_cast<std::uint32_t>(dt.m_status));
    std::uint64_t bits = 0;
    // memcpy takes the bit pattern of m_dt unchanged; the low 32 bits are written first.
    std::memcpy(&bits, &dt.m_dt, sizeof bits);
    Write32(static_cast<std::uint32_t>(bits));
    Write32(static_cast<std::uint32_t>(bits >> 32));
}

void CArchive::WriteArray(const std::vector<std::uint32_t>& values)
{
    WriteCount(values.size());
    for (std::uint32_t n : values)
        Write32(n);
}

void CArchive::WriteNullReference()
{
    Write16(kNullTag);
}

void CArchive::WriteNewObjectTag(std::string_view className)
{
    // The first object of a class writes the full tag and the class name, and the class takes an
    // index. For example, the class gets 1 and the object 2, and the next object of that class
    // writes 0x8001. From index 0x7FFF on, the 32-bit tag form is used.
    auto it = m_storedClasses.find(className);
    if (it == m_storedClasses.end()) {
        Write16(kNewClassTag);
        Write16(kSchema);
        Write16(static_cast<std::uint16_t>(className.size()));
        WriteRaw(className.data(), className.size());
        m_storedClasses.emplace(std::string(className), m_nNextIndex++);
    } else if (it->second < kBigObjectTag) {
        Write16(static_cast<std::uint16_t>(kClassTag | it->second));
    } else {
        Write16(kBigObjectTag);
        Write32(kBigClassTag | it->second);
    }
    // ReadObjectTag also gives every object a table entry, so the indices on both sides stay in
    // step.
    ++m_nNextIndex;  // the object's own index
}

// Loading.

void CArchive::ReadRaw(void* p, std::size_t n)
{
    CheckLoading();
    // Need throws before memcpy can read past the data.
    Need(n);
    std::memcpy(p, m_data.data() + m_nPos, n);
    m_nPos += n;
}

// Counts and lengths escape to wider forms: after an all-ones 16-bit value comes a
// 32-bit one, and after an all-ones 32-bit value a 64-bit one.
std::uint64_t CArchive::ReadEscaped16()
{
    const std::uint16_t n16 = Read16();
    if (n16 != 0xFFFF)
        return n16;
    const std::uint32_t n32 = Read32();
    if (n32 != 0xFFFFFFFF)
        return n32;
    // The 64-bit value comes low word first.
    const std::uint64_t low = Read32();
    return low | (static_cast<std::uint64_t>(Read32()) << 32);
}

std::uint64_t CArchive::ReadCount()
{
    return ReadEscaped16();
}

// The length after the Unicode marker: a byte, then the 16-, 32- and 64-bit escapes.
std::uint64_t CArchive::ReadStringLength()
{
    const std::uint8_t n8 = Read8();
    return n8 != 0xFF ? n8 : ReadEscaped16();
}

std::string CArchive::ReadString()
{
    // A byte below FF is the length of an 8-bit string; FF, FFFE starts the UTF-16
    // form; FF, FFFF escapes to a 32-bit (then 64-bit) 8-bit length; other 16-bit
    // values are the 8-bit length.
    std::uint64_t n = Read8();
    // For example, the bytes FF FE FF 03 start a UTF-16 string of 3 units, while 05 starts a
    // 5-byte 8-bit string.
    bool bWide = false;
    if (n == 0xFF) {
        const std::uint16_t n16 = Read16();
        if (n16 == kUnicodeMarker) {
            bWide = true;
            n = ReadStringLength();
        } else if (n16 != 0xFFFF) {
            n = n16;
        } else {
            const std::uint32_t n32 = Read32();
            if (n32 != 0xFFFFFFFF) {
                n = n32;
            } else {
                const std::uint64_t low = Read32();
                n = low | (static_cast<std::uint64_t>(Read32()) << 32);
            }
        }
    }
    const std::uint64_t nSize = bWide ? 2 : 1;
    // Need divides the remaining bytes by the item size, so a huge n cannot overflow n × 2 and
    // slip past the check.
    Need(n, nSize);
    const char* p = m_data.data() + m_nPos;
    m_nPos += static_cast<std::size_t>(n * nSize);
    if (!bWide)
        return LocaleToUtf8(std::string_view(p, static_cast<std::size_t>(n)));
    const auto* units = reinterpret_cast<const unsigned char*>(p);
    const auto nUnits = static_cast<std::size_t>(n);
    std::string text(nUnits, '\0');
    // ASCII units are copied a byte at a time; the first other unit hands the rest to the general
    // conversion, and the copied prefix is kept.
    for (std::size_t i = 0; i < nUnits; ++i) {
        if (units[2 * i] >= 0x80 || units[2 * i + 1] != 0) {
            // Not all ASCII: the general conversion from here on.
            text.resize(i);
            AppendUtf16LeAsUtf8(text, units + 2 * i, nUnits - i);
            break;
        }
        text[i] = static_cast<char>(units[2 * i]);
    }
    return text;
}

void CArchive::SkipString()
{
    // The empty UTF-16 string every writer so far has put here.
    if (!m_bStoring && Remaining() >= 4 && std::memcmp(m_data.data() + m_nPos, "\xFF\xFE\xFF\x00", 4) == 0) {
        m_nPos += 4;
        return;
    }
    // A byte below FF is an 8-bit length, and that many bytes are skipped without conversion.
    std::uint64_t n = Read8();
    if (n == 0xFF) {
        // Rare: reserved strings are empty in every file written so far.
        const std::size_t at = m_nPos - 1;
        // Rewinding lets ReadString see the FF itself and parse every wide or escaped form.
        m_nPos = at;
        ReadString();
        return;
    }
    Need(n);
    m_nPos += static_cast<std::size_t>(n);
}

std::int64_t CArchive::ReadTime()
{
    const std::uint32_t n = Read32();
    if (n != kTimeMarker)
        return static_cast<std::int32_t>(n);  // a bare 32-bit time
    const std::uint64_t low = Read32();
    return static_cast<std::int64_t>(low | (static_cast<std::uint64_t>(Read32()) << 32));
}

COleDateTime CArchive::ReadDate()
{
    COleDateTime dt;
    // The status is stored as a 32-bit integer ahead of the 8 bytes of the value.
    dt.m_status = static_cast<COleDateTime::Status>(static_cast<std::int32_t>(Read32()));
    const std::uint64_t low = Read32();
    const std::uint64_t bits = low | (static_cast<std::uint64_t>(Read32()) << 32);
    std::memcpy(&dt.m_dt, &bits, sizeof bits);
    return dt;
}

void CArchive::ReadArray(std::vector<std::uint32_t>& values)
{
    values.clear();
    const std::uint64_t n = ReadCount();
    // The count is checked before resize, so a huge count fails before any allocation.
    Need(n, 4);
    values.resize(static_cast<std::size_t>(n));
    for (std::uint32_t& v : values)
        v = Read32();
}

bool CArchive::ReadObjectTag(std::string_view className)
{
    const std::uint16_t w = Read16();
    std::string_view name;
    if (w == kNewClassTag) {
        // The schema is read and dropped.
        Read16();  // every class is versionable: any schema is accepted
        const std::uint16_t nLength = Read16();
        Need(nLength);
        name = m_data.substr(m_nPos, nLength);
        m_nPos += nLength;
        // The new class takes the next table entry, holding 1 plus its place in m_loadedClasses.
        m_loadedClasses.emplace_back(name);
        m_loadedTable.push_back(static_cast<std::uint32_t>(m_loadedClasses.size()));
    } else {
        // The top bit of a 16-bit tag moves to bit 31. For example, 0x8001 becomes 0x80000001,
        // which is class 1; 0x0003 has no class bit, so it is a back reference and is rejected
        // below.
        const std::uint32_t tag = w == kBigObjectTag ? Read32()
                                                     : (static_cast<std::uint32_t>(w & kClassTag) << 16) |
                                                           (w & static_cast<std::uint16_t>(~kClassTag));
        if (tag == 0)
            return false;
        // An object seen before cannot go into a second owning list, so a reference
        // back to an object is as wrong as one to an index that does not exist.
        if ((tag & kBigClassTag) == 0)
            ThrowBadIndex();
        const std::uint32_t nClass = tag & ~kBigClassTag;
        // The index must exist and name a class: an entry of 0 is the null reference or an object.
        if (nClass >= m_loadedTable.size() || m_loadedTable[nClass] == 0)
            ThrowBadIndex();
        name = m_loadedClasses[m_loadedTable[nClass] - 1];
    }
    // Only one class is right for each list; any other, known or not, is a bad class.
    if (name != className)
        Throw(CArchiveException::badClass);
    // As when storing, the object takes an index of its own.
    m_loadedTable.push_back(0);  // the object's index
    return true;
}

// Both directions.

void CArchive::Value(std::uint32_t& n)
{
    // Every two-way member picks its direction from m_bStoring alone.
    if (m_bStoring)
        Write32(n);
    else
        n = Read32();
}

void CArchive::Value(std::int32_t& n)
{
    if (m_bStoring)
        Write32(static_cast<std::uint32_t>(n));
    else
        n = static_cast<std::int32_t>(Read32());
}

void CArchive::Value(std::string& text)
{
    if (m_bStoring)
        WriteString(text);
    else
        text = ReadString();
}

void CArchive::Value(COleDateTime& dt)
{
    if (m_bStoring)
        WriteDate(dt);
    else
        dt = ReadDate();
}

void CArchive::Time(std::int64_t& t)
{
    if (m_bStoring)
        WriteTime(t);
    else
        t = ReadTime();
}

void CArchive::Raw(void* p, std::size_t n)
{
    if (m_bStoring)
        WriteRaw(p, n);
    else
        ReadRaw(p, n);
}

void CArchive::Array(std::vector<std::uint32_t>& values)
{
    if (m_bStoring)
        WriteArray(values);
    else
        ReadArray(values);
}

void CArchive::Reserved32(int n)
{
    if (m_bStoring) {
        // n zero 32-bit words.
        m_buffer.append(static_cast<std::size_t>(n) * 4, '\0');
        return;
    }
    // The check runs before skipping, so a too-large n is an end-of-file error.
    Need(static_cast<std::uint64_t>(n), 4);
    m_nPos += static_cast<std::size_t>(n) * 4;
}

void CArchive::ReservedStrings(int n)
{
    for (int i = 0; i < n; ++i) {
        // Each reserved string is stored as the empty UTF-16 form that SkipString matches
        // directly.
        if (m_bStoring)
            m_buffer.append("\xFF\xFE\xFF\x00", 4);
        else
            SkipString();
    }
}

void CArchive::ReservedDates(int n)
{
    // A default-constructed date is stored; on load the date is read and dropped.
    static const COleDateTime kNull{};
    for (int i = 0; i < n; ++i) {
        if (m_bStoring)
            WriteDate(kNull);
        else
            ReadDate();
    }
}
