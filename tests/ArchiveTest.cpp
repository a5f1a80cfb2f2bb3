// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "persistence/Archive.h"
#include "support/DataFileBuilder.h"

namespace {
// Smallest object ObjectList can carry. Serialize sends m_n through Value in both directions, so
// each stored CItem appears in the expected bytes below as its class tag followed by one U32.
struct CItem {
    std::uint32_t m_n = 0;
    void Serialize(CArchive& ar) { ar.Value(m_n); }
};

// Builds the archive from a file name only, which makes it a storing archive
// (WrongDirectionIsReadOnlyOrWriteOnly shows it refuses reads). Runs the store callback on it and
// returns the bytes it collected.
std::string Stored(const std::function<void(CArchive&)>& store)
{
    CArchive ar("test.dat");
    store(ar);
    return ar.Buffer();
}

// Runs load on a loading archive over bytes. It returns the cause from the CArchiveException
// thrown and also checks that the exception names the archive's file. When nothing is thrown it
// returns the ECause with value 0.
CArchiveException::ECause LoadCause(const std::string& bytes, const std::function<void(CArchive&)>& load)
{
    CArchive ar(bytes, "test.dat");
    try {
        load(ar);
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_strFileName, "test.dat");
        return e.m_cause;
    }
    return static_cast<CArchiveException::ECause>(0);
}

// Writes n copies of one UTF-16 code unit, low byte first, which is the order WriteString uses;
// for example Units(u'x', 2) is "x\0x\0". The tests use it to build expected string bodies that
// are too long to write out.
std::string Units(char16_t c, std::size_t n)
{
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
}

// Each case is checked in both directions. The exact stored bytes must match, and loading them
// back must pass the check and leave Remaining() at 0. That keeps reader and writer agreeing on
// every byte, not just on the values.
TEST(ArchiveTest, StoresEachItemAsItsBytesAndLoadsThemBack)
{
    // 300 units is too many for the one-byte length, so the length moves to the 16-bit form after
    // an FF escape (FF then 2C 01). 0xFFFE goes one step further: WriteString writes it in the
    // 32-bit form after FF FF.
    const std::string text300(300, 'x');
    const std::string text0xFFFE(0xFFFE, 'y');
    struct Case {
        const char* name;
        std::function<void(CArchive&)> store;
        std::string bytes;
        std::function<void(CArchive&)> check;
    };
    // The count cases trace the escalating length form. Below 0xFFFF a count is two little-endian
    // bytes (0xFFFE is FE FF). 0xFFFF itself is FF FF followed by 32 bits. 2^32 takes FF FF, then
    // FF FF FF FF, then 64 bits.
    const Case cases[] = {
        {"32-bit value", [](CArchive& ar) { ar.Write32(0x12345678); }, "\x78\x56\x34\x12",
         [](CArchive& ar) { EXPECT_EQ(ar.Read32(), 0x12345678u); }},
        {"count 0", [](CArchive& ar) { ar.WriteCount(0); }, std::string("\0\0", 2),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), 0u); }},
        {"count 0xFFFE", [](CArchive& ar) { ar.WriteCount(0xFFFE); }, "\xFE\xFF",
         [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), 0xFFFEu); }},
        {"count 0xFFFF", [](CArchive& ar) { ar.WriteCount(0xFFFF); }, std::string("\xFF\xFF\xFF\xFF\0\0", 6),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), 0xFFFFu); }},
        {"count 2^32", [](CArchive& ar) { ar.WriteCount(0x100000000); },
         std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\1\0\0\0", 14),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), 0x100000000u); }},
        {"empty string", [](CArchive& ar) { ar.WriteString(""); }, std::string("\xFF\xFE\xFF\0", 4),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadString(), ""); }},
        {"non-ASCII string", [](CArchive& ar) { ar.WriteString("\xC3\xA9\xF0\x9F\x98\x80"); },
         std::string("\xFF\xFE\xFF\x03\xE9\x00\x3D\xD8\x00\xDE", 10),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadString(), "\xC3\xA9\xF0\x9F\x98\x80"); }},
        {"300 code units", [&](CArchive& ar) { ar.WriteString(text300); },
         std::string("\xFF\xFE\xFF\xFF\x2C\x01", 6) + Units(u'x', 300),
         [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), text300); }},
        {"0xFFFE code units", [&](CArchive& ar) { ar.WriteString(text0xFFFE); },
         std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFE\xFF\0\0", 10) + Units(u'y', 0xFFFE),
         [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), text0xFFFE); }},
        {"time value", [](CArchive& ar) { ar.WriteTime(-2); }, std::string("\x0A\0\0\x80\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12),
         [](CArchive& ar) { EXPECT_EQ(ar.ReadTime(), -2); }},
        {"date-time", [](CArchive& ar) { ar.WriteDate(COleDateTime{1.5, COleDateTime::valid}); },
         std::string("\0\0\0\0\0\0\0\0\0\0\xF8\x3F", 12),
         [](CArchive& ar) {
             // A date-time is 12 bytes, and the 8-byte double sits at the end. The check compares
             // the status as well as the value, so a read that loses the status fails here.
             const COleDateTime dt = ar.ReadDate();
             EXPECT_EQ(dt.m_dt, 1.5);
             EXPECT_EQ(dt.m_status, COleDateTime::valid);
         }},
        {"32-bit array", [](CArchive& ar) { ar.WriteArray({7, 8}); }, std::string("\x02\0\x07\0\0\0\x08\0\0\0", 10),
         [](CArchive& ar) {
             // The vector starts with three values so the test shows ReadArray replaces its
             // contents: the two stored values must be all that is left.
             std::vector<std::uint32_t> values{1, 2, 3};
             ar.ReadArray(values);
             EXPECT_EQ(values, (std::vector<std::uint32_t>{7, 8}));
         }},
    };
    // SCOPED_TRACE tags every failure with the case name, because all cases share one test body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Stored(c.store);
        EXPECT_EQ(bytes, c.bytes);
        // The check reads from a fresh loading archive over the stored bytes, not from the storing
        // one, which would refuse reads.
        CArchive ar(bytes, "test.dat");
        c.check(ar);
        // Remaining() of 0 proves the read consumed exactly what was written, including every
        // length prefix.
        EXPECT_EQ(ar.Remaining(), 0u);
    }
}

// These forms are never produced by WriteString but must still load. They are 8-bit strings with
// one-byte, FF plus 16-bit, or FF FF FF plus 32-bit lengths, and UTF-16 with a 16-bit length. An
// unpaired surrogate is read as U+FFFD, whose UTF-8 is EF BF BD.
TEST(ArchiveTest, ReadsTheFormsOtherWritersUse)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"8-bit string", std::string("\x03" "abc", 4), "abc"},
        {"8-bit string with a 16-bit length", std::string("\xFF\x2C\x01", 3) + std::string(300, 'z'),
         std::string(300, 'z')},
        {"8-bit string with a 32-bit length", std::string("\xFF\xFF\xFF\x02\0\0\0" "ab", 9), "ab"},
        {"UTF-16 string with a 16-bit length", std::string("\xFF\xFE\xFF\xFF\x02\0a\0b\0", 10), "ab"},
        {"UTF-16 length 0xFFFE is a length after the marker",
         std::string("\xFF\xFE\xFF\xFF\xFE\xFF", 6) + Units(u'q', 0xFFFE), std::string(0xFFFE, 'q')},
        {"lone surrogate", std::string("\xFF\xFE\xFF\x01\x00\xD8", 6), "\xEF\xBF\xBD"},
    };
    // Every case must also consume its whole input. A length read in the wrong form would leave
    // bytes behind or run short.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar(c.bytes, "test.dat");
        EXPECT_EQ(ar.ReadString(), c.expected);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    // A bare 32-bit time is the seconds, signed.
    const std::string bareTime("\xFE\xFF\xFF\xFF", 4);
    // Without the 4-byte marker that WriteTime puts first, the four bytes FE FF FF FF are read as
    // a signed 32-bit value, giving -2.
    CArchive ar(bareTime, "test.dat");
    EXPECT_EQ(ar.ReadTime(), -2);
}

// What is stored is always well-formed UTF-16: each invalid UTF-8 sequence (as the
// command line may pass on) is one U+FFFD, never a lone surrogate that strict readers
// of the file refuse.
TEST(ArchiveTest, InvalidUtf8IsStoredAsReplacementCharacters)
{
    // Each row pairs invalid UTF-8 with the UTF-16 units that must be stored. Every ill-formed
    // byte becomes its own U+FFFD: the overlong C0 AF gives two, while the cut-short F0 9F 98
    // before 'z' gives one. The last row shows valid sequences next to a bad byte still convert
    // normally.
    const struct {
        const char* name;
        std::string text;
        std::u16string units;
    } cases[] = {
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong slash", "a\xC0\xAF" "b", u"a\uFFFD\uFFFD" "b"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"stray continuation and FF", "\x80\xFF", u"\uFFFD\uFFFD"},
        {"valid around it", "\xC3\xA9\xFF\xF0\x9F\x98\x80", u"\u00E9\uFFFD\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected bytes are built by hand: the FF FE FF marker, one length byte, then each
        // unit low byte first.
        std::string expected("\xFF\xFE\xFF", 3);
        // A single length byte is enough because every row has only a few units. It would not be
        // for 0xFF units or more, which need the escaped length.
        expected += static_cast<char>(c.units.size());
        for (char16_t u : c.units) {
            expected += static_cast<char>(u & 0xFF);
            expected += static_cast<char>(u >> 8);
        }
        EXPECT_EQ(Stored([&](CArchive& out) { out.WriteString(c.text); }), expected);
    }
}

// Writing to a loading archive must throw readOnly, and reading from a storing one writeOnly.
// FAIL() is reached only if the call returns normally.
TEST(ArchiveTest, WrongDirectionIsReadOnlyOrWriteOnly)
{
    const std::string bytes(4, '\0');
    CArchive loading(bytes, "test.dat");
    try {
        loading.Write32(1);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    CArchive storing("test.dat");
    try {
        storing.Read32();
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

// Every case must end in endOfFile, including those whose stated length, such as 2^64-1 units or
// 2^32 values, is far larger than the input or than memory could hold.
TEST(ArchiveTest, ShortInputAndHugeLengthsAreEndOfFileBeforeAnyAllocation)
{
    using Load = std::function<void(CArchive&)>;
    const Load readString = [](CArchive& ar) { ar.ReadString(); };
    const Load readArray = [](CArchive& ar) {
        std::vector<std::uint32_t> v;
        ar.ReadArray(v);
    };
    const Load readList = [](CArchive& ar) {
        // ObjectList is called with the class name it expects, so these inputs reach the
        // object-list count and class-tag parsing.
        CObListSelfCleaning<CItem> list;
        ar.ObjectList(list, "CItem");
    };
    struct Case {
        const char* name;
        std::string bytes;
        Load load;
    };
    // A short fixed-size read, a length that runs past the data, and a count only partly backed by
    // data must all end the same way.
    const Case cases[] = {
        {"short 32-bit value", "\1\2\3", [](CArchive& ar) { ar.Read32(); }},
        {"short raw block", std::string(15, '\0'), [](CArchive& ar) {
             char rect[16];
             ar.ReadRaw(rect, sizeof rect);
         }},
        {"short date-time", std::string(11, '\0'), [](CArchive& ar) { ar.ReadDate(); }},
        {"time marker without its value", std::string("\x0A\0\0\x80\1\2\3\4", 8), [](CArchive& ar) { ar.ReadTime(); }},
        {"string longer than the file", std::string("\xFF\xFE\xFF\x05\0a\0b\0", 9), readString},
        {"string of 2^64-1 units", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 19),
         readString},
        {"8-bit string of 4 GiB", std::string("\xFF\xFF\xFF\xFE\xFF\xFF\xFF", 7), readString},
        {"array of 2^32 values", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\1\0\0\0", 14), readArray},
        {"array with three of four values", std::string("\x04\0", 2) + std::string(12, '\0'), readArray},
        {"object list of 0xFFFFFFFE objects", std::string("\xFF\xFF\xFE\xFF\xFF\xFF", 6), readList},
        {"class name longer than the file", std::string("\x01\0\xFF\xFF\x01\0\xFF\x7F" "CItem", 13), readList},
    };
    // LoadCause also checks the file name carried by each exception.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadCause(c.bytes, c.load), CArchiveException::endOfFile);
    }
}

// Tags are numbered across the whole archive. A class takes the next index when its name first
// appears, and each object takes the one after. So the second ObjectList call refers to CItem by
// ClassRef(1) rather than naming it again.
TEST(ArchiveTest, ObjectsOfOneClassShareItsTagAndIndicesSpanTheArchive)
{
    CObListSelfCleaning<CItem> first;
    CObListSelfCleaning<CItem> second;
    for (std::uint32_t n : {1, 2, 3})
        first.AddTail(std::make_unique<CItem>(CItem{n}));
    // A null entry is stored as the tag U16(0), with no class or data after it, and comes back as
    // a null pointer.
    second.AddTail(nullptr);
    second.AddTail(std::make_unique<CItem>(CItem{4}));
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.ObjectList(first, "CItem");
        ar.ObjectList(second, "CItem");
    });
    // The class takes index 1, its first object 2.
    const std::string expected = CBytes()
                                     .U16(3)
                                     .NewClass("CItem").U32(1)
                                     .ClassRef(1).U32(2)
                                     .ClassRef(1).U32(3)
                                     .U16(2).U16(0).ClassRef(1).U32(4)
                                     .Get();
    EXPECT_EQ(bytes, expected);

    CObListSelfCleaning<CItem> a;
    CObListSelfCleaning<CItem> b;
    // The pre-filled item must be gone after loading; otherwise a would read back as 0, 1, 2, 3.
    a.AddTail(std::make_unique<CItem>());  // loading replaces, not appends
    CArchive ar(bytes, "test.dat");
    ar.ObjectList(a, "CItem");
    ar.ObjectList(b, "CItem");
    std::vector<std::uint32_t> values;
    for (const auto& p : a)
        values.push_back(p->m_n);
    EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_EQ(b.GetCount(), 2u);
    // The null entry is checked both through the iterator and through GetHead.
    EXPECT_EQ(b.begin()->get(), nullptr);
    EXPECT_EQ(b.GetHead(), nullptr);
    EXPECT_EQ((*std::next(b.begin()))->m_n, 4u);
}

TEST(ArchiveTest, ClassIndicesFrom0x7FFFTakeTheLongForm)
{
    // 0x7FFF objects of one class push the next class's index past the short form.
    CObListSelfCleaning<CItem> many;
    // 0x7FFF CItem objects take indices 2 to 0x8000, so COther gets 0x8001. That is past the short
    // form, so the reference to COther for its second object is U16(0x7FFF) followed by
    // U32(0x80000000 | 0x8001).
    CObListSelfCleaning<CItem> two;
    for (int i = 0; i < 0x7FFF; ++i)
        many.AddTail(std::make_unique<CItem>());
    two.AddTail(std::make_unique<CItem>(CItem{5}));
    two.AddTail(std::make_unique<CItem>(CItem{6}));
    CArchive out("test.dat");
    out.ObjectList(many, "CItem");
    // start records where the second list's bytes begin, so only they are compared.
    const std::size_t start = out.Buffer().size();
    out.ObjectList(two, "COther");
    // Classes and objects so far: CItem 1, its objects 2..0x8000, COther 0x8001.
    const std::string expected =
        CBytes().U16(2).NewClass("COther").U32(5).U16(0x7FFF).U32(0x80008001).U32(6).Get();
    EXPECT_EQ(out.Buffer().substr(start), expected);

    // Loading all 0x7FFF objects first gives the reader the same index count, so the long
    // reference resolves back to COther.
    CArchive in(out.Buffer(), "test.dat");
    CObListSelfCleaning<CItem> loadedMany;
    CObListSelfCleaning<CItem> loadedTwo;
    in.ObjectList(loadedMany, "CItem");
    in.ObjectList(loadedTwo, "COther");
    ASSERT_EQ(loadedTwo.GetCount(), 2u);
    EXPECT_EQ((*std::next(loadedTwo.begin()))->m_n, 6u);
}

// A class name must both be known and match the name given to ObjectList; otherwise the cause is
// badClass. A tag that names an object instead of a class, or a class index never given, is
// badIndex. In the third case, U16(2) refers back to the object just read.
TEST(ArchiveTest, ReferencesThatCannotBeHonouredAreBadIndexOrBadClass)
{
    struct Case {
        const char* name;
        std::string bytes;
        CArchiveException::ECause cause;
    };
    const Case cases[] = {
        {"unknown class", CBytes().U16(1).NewClass("CWhatever").U32(0).Get(), CArchiveException::badClass},
        {"known class in the wrong list", CBytes().U16(1).NewClass("COther").U32(0).Get(), CArchiveException::badClass},
        {"the same object twice", CBytes().U16(2).NewClass("CItem").U32(0).U16(2).Get(), CArchiveException::badIndex},
        {"class index never given", CBytes().U16(1).ClassRef(1).U32(0).Get(), CArchiveException::badIndex},
        {"class index of an object", CBytes().U16(2).NewClass("CItem").U32(0).ClassRef(2).U32(0).Get(),
         CArchiveException::badIndex},
        {"long class index never given", CBytes().U16(1).U16(0x7FFF).U32(0x80001234).Get(),
         CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadCause(c.bytes,
                            [](CArchive& ar) {
                                CObListSelfCleaning<CItem> list;
                                ar.ObjectList(list, "CItem");
                            }),
                  c.cause);
    }
    // The long form of a known class index is read like the short one.
    const std::string longForm = CBytes().U16(2).NewClass("CItem").U32(7).U16(0x7FFF).U32(0x80000001).U32(8).Get();
    // 0x80000001 is the long form of class index 1, and it must load just like ClassRef(1).
    CArchive ar(longForm, "test.dat");
    CObListSelfCleaning<CItem> list;
    ar.ObjectList(list, "CItem");
    EXPECT_EQ(list.GetCount(), 2u);
}

// Storing writes zeros, empty strings and null dates. Loading skips whatever is there by its own
// length. Reading 42 afterwards proves the cursor lands just past a UTF-16 string, an 8-bit string
// and a dated value.
TEST(ArchiveTest, ReservedItemsAreWrittenAsZerosAndSkippedWhateverTheyHold)
{
    const std::string bytes = Stored([](CArchive& ar) {
        ar.Reserved32(2);
        ar.ReservedStrings(1);
        ar.ReservedDates(1);
    });
    EXPECT_EQ(bytes, CBytes().Zeros32(2).Empty(1).NullDates(1).Get());

    // Another writer's reserved items need not be empty; each is skipped by its length.
    const std::string other = CBytes().U32(9).U32(9).Str(u"text").Str8("ab").Date(0, 3.0).U32(42).Get();
    CArchive ar(other, "test.dat");
    ar.Reserved32(2);
    ar.ReservedStrings(2);
    ar.ReservedDates(1);
    EXPECT_EQ(ar.Read32(), 42u);
}
}  // namespace
