// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds data files byte by byte from the file layout, without the program's
// own writer, so the reader and the writer are both checked against the layout.
class CBytes {
public:
    // Values are written little-endian: U16 writes the low byte first and the wider writers build
    // on it, so U32(0x01020304) gives the bytes 04 03 02 01.
    CBytes& U8(std::uint8_t n)
    {
        m_bytes += static_cast<char>(n);
        return *this;
    }
    CBytes& U16(std::uint16_t n) { return U8(n & 0xFF).U8(n >> 8); }
    CBytes& U32(std::uint32_t n) { return U16(n & 0xFFFF).U16(n >> 16); }
    CBytes& U64(std::uint64_t n) { return U32(static_cast<std::uint32_t>(n)).U32(static_cast<std::uint32_t>(n >> 32)); }
    CBytes& Ascii(const std::string& text)
    {
        m_bytes += text;
        return *this;
    }
    // The UTF-16 string form with the shortest length escape (an older writer's 8-bit
    // form for short ASCII texts when m_bNarrow is set).
    CBytes& Str(const std::u16string& text)
    {
        // In narrow mode a text of fewer than 255 units is written as an 8-bit string only if
        // every unit is below 0x80; the loop stops at the first wider unit, and the length check
        // then sends the text down the UTF-16 path.
        if (m_bNarrow && text.size() < 0xFF) {
            std::string narrow;
            for (char16_t c : text) {
                if (c >= 0x80)
                    break;
                narrow += static_cast<char>(c);
            }
            if (narrow.size() == text.size())
                return Str8(narrow);
        }
        // The 0xFF byte and 0xFFFE word mark UTF-16; then comes the length in units: one byte
        // below 255, else 0xFF and a 16-bit length below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit
        // length, so 300 units give FF 2C 01.
        U8(0xFF).U16(0xFFFE);
        const std::size_t n = text.size();
        if (n < 0xFF)
            U8(static_cast<std::uint8_t>(n));
        else if (n < 0xFFFE)
            U8(0xFF).U16(static_cast<std::uint16_t>(n));
        else
            U8(0xFF).U16(0xFFFF).U32(static_cast<std::uint32_t>(n));
        // Each UTF-16 unit becomes one 16-bit value, so a character outside the basic plane takes
        // two units and counts twice in the length.
        for (char16_t c : text)
            U16(c);
        return *this;
    }
    // An 8-bit string of fewer than 255 bytes.
    CBytes& Str8(const std::string& text) { return U8(static_cast<std::uint8_t>(text.size())).Ascii(text); }
    // The marker form (an older writer's bare 32-bit form when m_bBareTimes is set).
    CBytes& Time(std::int64_t t)
    {
        if (m_bBareTimes)
            return Time32(static_cast<std::int32_t>(t));
        // The offset kept is where the marker starts, which is how WithoutTimes tells the marker
        // form from the bare form.
        m_timeOffsets.push_back(m_bytes.size());
        return U32(0x8000000A).U64(static_cast<std::uint64_t>(t));
    }
    CBytes& Time32(std::int32_t t)
    {
        m_timeOffsets.push_back(m_bytes.size());
        return U32(static_cast<std::uint32_t>(t));
    }
    // A status word, then the double's raw bit pattern; memcpy copies the bits without conversion.
    CBytes& Date(std::int32_t status, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(static_cast<std::uint32_t>(status)).U64(bits);
    }
    CBytes& Zeros32(int n)
    {
        for (int i = 0; i < n; ++i)
            U32(0);
        return *this;
    }
    CBytes& Empty(int n)
    {
        for (int i = 0; i < n; ++i)
            Str(u"");
        return *this;
    }
    CBytes& NullDates(int n)
    {
        // A null date is status 2 with value 0.0, the same as CServerSpec's date defaults.
        for (int i = 0; i < n; ++i)
            Date(2, 0.0);
        return *this;
    }
    // A class's first appearance: 0xFFFF, a 16-bit 1, the name's length and its bytes; later
    // appearances are the index with the top bit set, so index 3 is written as 0x8003.
    CBytes& NewClass(const std::string& name) { return U16(0xFFFF).U16(1).U16(static_cast<std::uint16_t>(name.size())).Ascii(name); }
    CBytes& ClassRef(std::uint16_t index) { return U16(static_cast<std::uint16_t>(0x8000 | index)); }
    // The other object's time offsets are shifted by the current size so that they still point at
    // its times in the joined bytes.
    CBytes& Append(const CBytes& other)
    {
        for (std::size_t offset : other.m_timeOffsets)
            m_timeOffsets.push_back(m_bytes.size() + offset);
        m_bytes += other.m_bytes;
        return *this;
    }

    // Make sets both from the builder, so every record in one file uses the same forms.
    bool m_bNarrow = false;
    bool m_bBareTimes = false;

    std::size_t Size() const { return m_bytes.size(); }
    const std::string& Get() const { return m_bytes; }
    // Where each time value starts (the 32-bit marker or bare value).
    const std::vector<std::size_t>& TimeOffsets() const { return m_timeOffsets; }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_timeOffsets;
};

struct CActionSpec {
    std::u16string name;
    std::uint32_t flags = 0;
    std::u16string file;
};

// The defaults describe a monitor with no history: frequency 60000, alert after 1, null dates
// (status 2, value 0), one empty sound and one empty batch action.
struct CServerSpec {
    std::u16string description;
    std::uint32_t flags = 0x00200000;
    std::u16string host;
    std::u16string port;
    std::int32_t frequency = 60000;
    std::int32_t alertAfter = 1;
    std::int32_t rttTimeout = 0;
    std::int32_t checks = 0;
    std::int32_t failures = 0;
    std::int32_t alerts = 0;
    std::int32_t alertStartStatus = 2;
    double alertStart = 0.0;
    std::int32_t lastCheckStatus = 2;
    double lastCheck = 0.0;
    std::vector<CActionSpec> sounds{CActionSpec{}};
    std::vector<CActionSpec> batches{CActionSpec{}};
};

struct CLogSpec {
    std::u16string aux;
    std::uint32_t flags = 0;
    std::uint32_t auxInt = 0;
    std::u16string path;
};

struct CEmailSpec {
    std::u16string name;
    std::uint32_t flags = 0;
    std::u16string reserved;
    std::u16string server, from, to;
    std::u16string subject = u"Kestrelon - %h:%p - %S @ %t";
    std::u16string body = u"Status notification message\r\nKestrelon monitoring software\r\nhttps://www.kestrelon.example.org";
    std::u16string user, password;
};

// The defaults match the current writer's file; a format of 0x00020000 or more adds the e-mail
// record at the end.
struct CPrefsSpec {
    std::uint32_t format = 0x00020000;
    std::uint32_t writer = 0x00010034;
    std::int32_t onTop = 0;
    std::int32_t rect[4] = {0, 0, 0, 0};
    std::int32_t showState = 1;
    std::int32_t windowVisible = 1;
    std::int32_t optionsPage = 0;
    std::uint32_t options = 0x00100040;
    std::int32_t connectionType = 2;
    std::int32_t monitorPage = 0;
    std::uint32_t toolbar = 0x10002800;
    std::uint32_t statusBar = 0x10008200;
    std::int32_t listPaneHeight = 128;
    std::int32_t sortColumn = 1;
    std::int32_t logWindow = 1;
    std::int32_t logCapacity = 100;
    std::vector<std::uint32_t> columnWidths;
    CServerSpec global;
    std::vector<CServerSpec> servers;
    CLogSpec log;
    CEmailSpec email;
};

// The tags of the object references inside a file: the class table counter starts at
// 1; a class takes the next number the first time it appears, then every object takes
// one. The global record's actions come first, so CSoundEvent is 1 and CBatch 3.
class CDataFileBuilder {
public:
    // Every time position gets this one value, so two files built from one spec are equal byte for
    // byte.
    static constexpr std::int64_t kTime = 1765000000;  // the time values written

    // An older writer's forms: 8-bit strings where they fit, bare 32-bit times.
    bool m_bOlderForms = false;

    CBytes Make() const
    {
        CBytes b;
        b.m_bNarrow = b.m_bBareTimes = m_bOlderForms;
        return b;
    }

    // The count of empty texts after the file depends on the class: one for sound events and two
    // for batches, as ObjectList is called.
    CBytes Action(const CActionSpec& a, int nReservedTexts) const
    {
        CBytes b = Make();
        b.U32(0x00010000).Str(a.name).U32(a.flags).Zeros32(3).Str(a.file).Empty(nReservedTexts).Zeros32(3);
        return b;
    }

    // The global record and each monitor share this layout: header words, a time, texts and
    // counters in file order, then the sound list and the batch list.
    CBytes Server(const CServerSpec& s)
    {
        CBytes b = Make();
        b.U32(0x52565253).U32(0x00010000).Time(kTime).Str(s.description).U32(s.flags).Zeros32(5);
        b.Str(s.host).Str(s.port).Empty(1);
        b.U32(static_cast<std::uint32_t>(s.frequency)).U32(static_cast<std::uint32_t>(s.alertAfter));
        b.U32(static_cast<std::uint32_t>(s.rttTimeout)).Zeros32(1);
        b.U32(static_cast<std::uint32_t>(s.checks)).U32(static_cast<std::uint32_t>(s.failures));
        b.U32(static_cast<std::uint32_t>(s.alerts)).Zeros32(4);
        b.Date(s.alertStartStatus, s.alertStart).Date(s.lastCheckStatus, s.lastCheck).NullDates(3);
        b.Zeros32(6).Empty(4).Zeros32(3);
        // Tags are assigned while the lists are written: the global record's first sound makes
        // CSoundEvent class 1 and its object 2, so CBatch becomes 3.
        ObjectList(b, s.sounds, "CSoundEvent", 1);
        ObjectList(b, s.batches, "CBatch", 2);
        return b;
    }

    CBytes File(const CPrefsSpec& p)
    {
        // A fresh class table with the counter at 1 for each file, so indices depend only on this
        // file's contents.
        m_classes.clear();
        m_nNext = 1;
        CBytes b = Make();
        b.Ascii("KRLN").U32(p.format).Time(kTime).U32(p.writer).Zeros32(2).Empty(1).Zeros32(5);
        b.U32(static_cast<std::uint32_t>(p.onTop));
        for (std::int32_t n : p.rect)
            b.U32(static_cast<std::uint32_t>(n));
        b.U32(static_cast<std::uint32_t>(p.showState)).U32(static_cast<std::uint32_t>(p.windowVisible));
        b.U32(static_cast<std::uint32_t>(p.optionsPage)).Zeros32(2).Empty(1).Zeros32(4);
        b.U32(p.options).Zeros32(2).U32(static_cast<std::uint32_t>(p.connectionType)).Zeros32(3);
        b.U32(static_cast<std::uint32_t>(p.monitorPage)).U32(p.toolbar).U32(p.statusBar).Zeros32(2);
        b.U32(static_cast<std::uint32_t>(p.listPaneHeight)).U32(static_cast<std::uint32_t>(p.sortColumn)).Zeros32(2);
        b.U32(static_cast<std::uint32_t>(p.logWindow)).U32(static_cast<std::uint32_t>(p.logCapacity)).Zeros32(1);
        b.Empty(2).Zeros32(3);
        // The widths are a 16-bit count followed by one 32-bit value each.
        b.U16(static_cast<std::uint16_t>(p.columnWidths.size()));
        for (std::uint32_t w : p.columnWidths)
            b.U32(w);
        // The global record is written without a tag; each monitor is tagged CServer, the first
        // naming the class and later ones referring to it, so with one sound and one batch in the
        // global record CServer gets 5.
        b.Append(Server(p.global));
        b.U16(static_cast<std::uint16_t>(p.servers.size()));
        for (const CServerSpec& s : p.servers) {
            Tag(b, "CServer");
            b.Append(Server(s));
        }
        b.U32(0).U32(0x00010000).Str(p.log.aux).Time(kTime).U32(p.log.flags).U32(p.log.auxInt).Zeros32(4);
        b.Str(p.log.path).Empty(2).Zeros32(2).Empty(2).Zeros32(4).U32(0x00010000);
        // Files with a format below 0x00020000 end after the log record.
        if (p.format >= 0x00020000) {
            const CEmailSpec& e = p.email;
            b.U32(0x00010000).Str(e.name).U32(e.flags).Zeros32(3).Str(e.reserved).Empty(2).Zeros32(3);
            // The seven e-mail texts in file order, followed by three empty ones.
            for (const std::u16string* t : {&e.server, &e.from, &e.to, &e.subject, &e.body, &e.user, &e.password})
                b.Str(*t);
            b.Empty(3);
        }
        return b;
    }

    // The index a class got in the last file built (0 when it did not appear).
    std::uint16_t ClassIndex(const std::string& name) const
    {
        // A linear search over the table; 0 can mean "not found" because numbering starts at 1.
        for (const auto& [n, index] : m_classes) {
            if (n == name)
                return index;
        }
        return 0;
    }

private:
    // A known class is written as a reference; a new one writes its name and takes the current
    // number. Either way the object itself then takes the next number.
    void Tag(CBytes& b, const std::string& name)
    {
        if (const std::uint16_t index = ClassIndex(name)) {
            b.ClassRef(index);
        } else {
            b.NewClass(name);
            m_classes.emplace_back(name, m_nNext++);
        }
        ++m_nNext;
    }
    void ObjectList(CBytes& b, const std::vector<CActionSpec>& list, const std::string& name, int nReservedTexts)
    {
        b.U16(static_cast<std::uint16_t>(list.size()));
        for (const CActionSpec& a : list) {
            Tag(b, name);
            b.Append(Action(a, nReservedTexts));
        }
    }

    // Class names with their numbers, in order of first appearance in the file.
    std::vector<std::pair<std::string, std::uint16_t>> m_classes;
    std::uint16_t m_nNext = 1;
};

// The bytes with every time value's 64-bit seconds (or bare 32-bit value) zeroed, for
// comparing files written at different moments.
inline std::string WithoutTimes(std::string bytes, const std::vector<std::size_t>& offsets)
{
    for (std::size_t at : offsets) {
        // Offsets too close to the end are skipped rather than read past the data.
        if (at + 4 > bytes.size())
            continue;
        // The marker is compared as its little-endian bytes; where it is found the 8 bytes after
        // it are zeroed, otherwise the 4 bytes at the offset are treated as a bare time.
        const bool bMarker = bytes.compare(at, 4, std::string("\x0A\x00\x00\x80", 4)) == 0;
        const std::size_t from = bMarker ? at + 4 : at;
        const std::size_t n = bMarker ? 8 : 4;
        if (from + n <= bytes.size())
            bytes.replace(from, n, n, '\0');
    }
    return bytes;
}

// A file another writer could have made: three monitors (Unicode and 300-character
// texts, flag bits the program does not know, valid dates), the global record with a
// pilot server and actions, column widths, a window rectangle and a descending sort.
inline CPrefsSpec ExampleSpec()
{
    CPrefsSpec p;
    p.writer = 0x00010030;
    p.onTop = 1;
    p.rect[0] = -8, p.rect[1] = 20, p.rect[2] = 1200, p.rect[3] = 900;
    p.showState = 3;
    p.windowVisible = 0;
    p.optionsPage = 2;
    // The extra option bit tests that the reader keeps bits it does not use.
    p.options = 0x00100040 | 0x00000100;  // plus a bit nothing defines
    p.connectionType = 2;
    p.monitorPage = 1;
    p.toolbar = 0x10002A00;
    p.statusBar = 0x00008200;
    p.listPaneHeight = 311;
    p.sortColumn = -3;
    p.logWindow = 0;
    p.logCapacity = 250;
    p.columnWidths = {120, 60, 200, 50, 70, 70};
    p.global.host = u"127.0.0.1";
    p.global.port = u"";
    p.global.flags = 0x10000000 | 0x00100000 | 0x01000000;  // ping, show window, mail on begin
    p.global.sounds = {CActionSpec{u"", 0x01010000, u"/usr/share/sounds/alert %h.oga"}};
    p.global.batches = {CActionSpec{u"note", 0x00011000, u"https://example.org/?host=%h"}};
    // At 300 units this host is past the one-byte limit and takes the 16-bit length form, even
    // with the older forms.
    const std::u16string longHost(300, u'h');
    for (int i = 0; i < 3; ++i) {
        CServerSpec s;
        // The first description holds a character outside the basic plane, written as two UTF-16
        // units; the others become "Monitor 2" and "Monitor 3", as the digit starts at '1' plus i.
        s.description = i == 0 ? u"Caf\u00e9 \u2013 \U0001F600" : u"Monitor " + std::u16string(1, u'1' + i);
        s.host = i == 1 ? longHost : u"localhost";
        s.port = i == 2 ? u"" : u"8080";
        s.flags = 0x00010000 | 0x00200000 | (i == 2 ? 0x10000000u : 0u) | 0x40000000;  // an unknown bit
        s.frequency = 60000 * (i + 1);
        s.alertAfter = i + 1;
        s.rttTimeout = i == 0 ? 250 : 0;
        s.checks = 1000 + i;
        s.failures = 7 * i;
        s.alerts = i;
        s.alertStartStatus = 0;
        s.alertStart = 46000.25 + i;
        s.lastCheckStatus = 0;
        s.lastCheck = 46001.5 + i;
        // The sound flag is 0 for monitors 0 and 2 and 0x00010000 for monitor 1, from the low bit
        // of i.
        s.sounds = {CActionSpec{u"s", 0x00010000u * static_cast<std::uint32_t>(i & 1), u"bell.wav"}};
        // The third monitor has no batches, so its batch list is a zero count with no tagged
        // objects after it.
        s.batches = i == 2 ? std::vector<CActionSpec>{} : std::vector<CActionSpec>{CActionSpec{u"", 0x1000, u"x"}};
        p.servers.push_back(s);
    }
    p.log.aux = u"aux";
    p.log.flags = 0x00010000 | 0x00200000 | 0x4;
    p.log.auxInt = 77;
    p.log.path = u"/var/tmp/kestrelon \u00e9.log";
    p.email.flags = 0x00000200;
    p.email.server = u"localhost:2525";
    p.email.from = u"me@example.org";
    p.email.to = u"a@example.org;b@example.org";
    p.email.subject = u"Alert %h";
    p.email.body = u"Line 1\r\nLine 2";
    p.email.user = u"me";
    p.email.password = u"s\u00e9cret";
    return p;
}
