// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder from mkdtemp, removed in TearDown, with the store file two folders
// below it, so writes must create those folders.
class RegStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in the buffer in place, hence the mutable pattern.data() and
        // the copy into m_strDir afterwards.
        std::string pattern = (fs::temp_directory_path() / "kestrelon-reg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        m_strFile = m_strDir + "/config/Kestrelon/registry.reg";
    }
    void TearDown() override { fs::remove_all(m_strDir); }

    // A new store on each call, so a second store reading the file shows what the first actually
    // wrote; the root name is the prefix the file's key headers carry.
    CRegStore Store() const { return CRegStore(m_strFile, "HKEY_CURRENT_USER"); }

    // Writes text byte for byte in binary mode, making the folders first, so tests can place CRLF,
    // NUL and non-ASCII bytes exactly.
    void WriteFile(const std::string& text) const
    {
        fs::create_directories(fs::path(m_strFile).parent_path());
        std::ofstream(m_strFile, std::ios::binary) << text;
    }
    std::string ReadFile() const
    {
        std::ifstream in(m_strFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_strDir;
    std::string m_strFile;
};

// std::string holds the raw bytes, embedded NULs included.
CRegValue Value(std::uint32_t type, std::string data)
{
    return CRegValue{type, std::move(data)};
}

TEST_F(RegStoreTest, ValuesKeepTheirTypeAndBytesThroughTheFile)
{
    using namespace std::string_literals;
    // Brackets inside the key path stay unescaped in the header, and the reader must still find
    // the same key.
    const std::string key = "Software\\Br]acket [x]\\Sub";
    // The rows cover escaped quotes and backslashes, the empty name written as @, line breaks and
    // NULs in data, empty values, a four-byte and an eight-byte DWORD, a QWORD and two other type
    // codes; the s suffix keeps the bytes after each NUL.
    const std::pair<std::string, CRegValue> cases[] = {
        {"Five", Value(REG_SZ, "5")},
        {"Quote \"and\" back\\slash", Value(REG_SZ, "text with \"quotes\" and \\ backslashes")},
        {"name=with]bracket", Value(REG_SZ, "a=b]c")},
        {"UTF-8 \xc3\xbcn\xc3\xaf" "c\xc3\xb8" "de", Value(REG_SZ, "\xe2\x9c\x93 \xd0\x96")},
        {"", Value(REG_SZ, "default value")},
        {"Empty", Value(REG_SZ, "")},
        {"Trailing backslash", Value(REG_SZ, "C:\\dir\\")},
        {"Lines", Value(REG_SZ, "one\r\ntwo\n")},
        {"With NUL", Value(REG_SZ, "a\0b"s)},
        {"Dword", Value(REG_DWORD, "\x0a\x00\x00\x00"s)},
        {"Wide dword", Value(REG_DWORD, "\x01\x00\x00\x00\x00\x00\x00\x00"s)},
        {"No bytes", Value(REG_BINARY, "")},
        {"Long binary", Value(REG_BINARY, std::string(100, '\xab'))},
        {"Qword", Value(REG_QWORD, "\xff\xfe\xfd\xfc\x00\x01\x02\x03"s)},
        {"Multi", Value(7, "a\0b\0\0"s)},
        {"Odd type", Value(0x20000, "\x7f")},
    };
    // One store writes, another reads, so the check covers the file rather than memory.
    CRegStore writer = Store();
    for (const auto& [name, value] : cases)
        ASSERT_EQ(writer.SetValue(key, name, value), 0) << name;

    const CRegStore reader = Store();
    for (const auto& [name, value] : cases) {
        CRegValue read;
        ASSERT_EQ(reader.QueryValue(key, name, read), 0) << name;
        EXPECT_EQ(read.m_dwType, value.m_dwType) << name;
        EXPECT_EQ(read.m_data, value.m_data) << name;
    }

    // The file stays in the plain form other tools read.
    const std::string text = ReadFile();
    // rfind with position 0 tests that the text starts with REGEDIT4.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Br]acket [x]\\Sub]\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"Five\"=\"5\"\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"Quote \\\"and\\\" back\\\\slash\"=\"text with \\\"quotes\\\" and \\\\ backslashes\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n@=\"default value\"\n"), std::string::npos);
    // A four-byte DWORD takes the dword: form with its little-endian bytes read as a number, 0a 00
    // 00 00 becoming 0000000a; the eight-byte one keeps raw bytes under hex(4):, and the QWORD
    // uses hex(b):.
    EXPECT_NE(text.find("\n\"Dword\"=dword:0000000a\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"Wide dword\"=hex(4):01,00,00,00,00,00,00,00\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"Qword\"=hex(b):ff,fe,fd,fc,00,01,02,03\n"), std::string::npos);
}

TEST_F(RegStoreTest, ReadsAHandWrittenFileAndSkipsWhatItCannotParse)
{
    const CRegStore store = Store();
    CRegValue value;
    // No file yet: an empty store, and reading does not create one.
    EXPECT_EQ(store.QueryValue("Software\\Olvar Zavodivov\\Kestrelon\\General", "Five", value), 2);
    EXPECT_FALSE(store.KeyExists("Software"));
    EXPECT_FALSE(fs::exists(m_strFile));

    // The file mixes CRLF and LF, comments, a value above any header, lines that fail in different
    // ways, a continued hex line, an uppercase HEX: with spaces, a key under another root, a
    // header with an empty component and a key after it.
    WriteFile("REGEDIT4\r\n"
              "\"Before any key\"=\"x\"\n"
              "\n"
              "; a comment\n"
              "[HKEY_CURRENT_USER\\Software\\Olvar Zavodivov\\Kestrelon\\General]\r\n"
              "\"Polling Frequency\"=dword:00001388\r\n"
              "this line means nothing\n"
              "\"Five\"=\"5\"\n"
              "\"No equals\"\n"
              "\"Unterminated=dword:00000001\n"
              "\"Bad dword\"=dword:xyz\n"
              "\"Long dword\"=dword:123456789\n"
              "\"Bad hex\"=hex:1g,00\n"
              "\"Bad type\"=hex(zz):00\n"
              "\"Deleted\"=-\n"
              "\"Junk after\"=\"x\" y\n"
              "\x01\x02\xff\xfe garbage\n"
              "\"Wide\"=hex(4):01,00,00,00,\\\n"
              "  00,00,00,00\n"
              "\"Raw\"=HEX:de, ad ,be,ef\n"
              "@=\"default\"\n"
              "\"Escaped\"=\"a \\\"b\\\" c\\\\d\"\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
              "\"Foreign\"=\"x\"\n"
              "[HKEY_CURRENT_USER\\\\Broken]\n"
              "\"Orphan\"=\"x\"\n"
              "[HKEY_CURRENT_USER\\Software\\After]\n"
              "\"Still\"=dword:2\n");

    // The lookup path differs in case from the header, so key and value names match regardless of
    // case.
    const std::string general = "software\\OLVAR ZAVODIVOV\\kestrelon\\general";
    // dword:00001388 is 5000, stored as the little-endian bytes 88 13 00 00; the continued hex(4)
    // line joins into eight bytes; plain hex: gives a binary value.
    const struct {
        const char* name;
        std::uint32_t type;
        std::string data;
    } expected[] = {
        {"polling frequency", REG_DWORD, std::string("\x88\x13\x00\x00", 4)},
        {"Five", REG_SZ, "5"},
        {"Wide", REG_DWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
        {"Raw", REG_BINARY, "\xde\xad\xbe\xef"},
        {"", REG_SZ, "default"},
        {"Escaped", REG_SZ, "a \"b\" c\\d"},
    };
    for (const auto& e : expected) {
        ASSERT_EQ(store.QueryValue(general, e.name, value), 0) << e.name;
        EXPECT_EQ(value.m_dwType, e.type) << e.name;
        EXPECT_EQ(value.m_data, e.data) << e.name;
    }
    // Each of these lines is dropped whole: a value needs =, a closing quote, at most eight hex
    // digits for a dword, valid hex bytes and type, and nothing after the data; =- stores nothing,
    // and a value above every header belongs to no key.
    for (const char* garbled : {"No equals", "Unterminated", "Bad dword", "Long dword", "Bad hex", "Bad type",
                                "Deleted", "Junk after", "Before any key"})
        EXPECT_EQ(store.QueryValue(general, garbled, value), 2) << garbled;

    // dword:2 with fewer than eight digits still reads, giving 02 00 00 00.
    ASSERT_EQ(store.QueryValue("Software\\After", "Still", value), 0);
    EXPECT_EQ(value.m_data, std::string("\x02\0\0\0", 4));
    EXPECT_TRUE(store.KeyExists("SOFTWARE"));  // parent of a key named in the file
    // Keys under another root are ignored, and a header with an empty component is refused
    // together with the values under it.
    EXPECT_FALSE(store.KeyExists("Software\\Other"));
    EXPECT_FALSE(store.KeyExists("Broken"));
}

TEST_F(RegStoreTest, WritingKeepsOtherKeysValuesAndTheirOrder)
{
    WriteFile("REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Mixed Case]\n"
              "\"z\"=\"1\"\n"
              "\"Alpha\"=\"2\"\n"
              "\"m\"=hex:03\n"
              "\n"
              "[HKEY_CURRENT_USER\\Other]\n"
              "\"kept\"=dword:00000009\n");
    CRegStore store = Store();
    // Both names differ in case from the file, so the existing value changes in place, keeps the
    // file's spelling of key and name, and turns from string to DWORD.
    ASSERT_EQ(store.SetDword("mixed case", "ALPHA", 7), 0);
    // A new value is appended after the last value of its key, ahead of the blank line.
    ASSERT_EQ(store.SetString("Mixed Case", "new", "last"), 0);
    // A new nested key goes at the end with its missing parent as its own header, each block
    // preceded by a blank line and the file ending in one.
    ASSERT_EQ(store.SetString("Third\\Deep", "x", "y"), 0);

    EXPECT_EQ(ReadFile(), "REGEDIT4\n\n"
                          "[HKEY_CURRENT_USER\\Mixed Case]\n"
                          "\"z\"=\"1\"\n"
                          "\"Alpha\"=dword:00000007\n"
                          "\"m\"=hex:03\n"
                          "\"new\"=\"last\"\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Other]\n"
                          "\"kept\"=dword:00000009\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Third]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Third\\Deep]\n"
                          "\"x\"=\"y\"\n"
                          "\n");
}

TEST_F(RegStoreTest, CreateKeyMakesParentsAndDeleteKeyTakesSubkeys)
{
    CRegStore store = Store();
    // Creating a nested key creates every parent; lookups ignore case and a trailing backslash.
    ASSERT_EQ(store.CreateKey("A\\B\\C"), 0);
    EXPECT_TRUE(store.KeyExists("a"));
    EXPECT_TRUE(store.KeyExists("a\\b"));
    EXPECT_TRUE(store.KeyExists("A\\B\\C\\"));
    ASSERT_EQ(store.SetString("A\\B\\C", "x", "1"), 0);
    // A\BC shares the text A\B but is a sibling, not a subkey, so deleting A\B must leave it.
    ASSERT_EQ(store.SetString("A\\BC", "y", "2"), 0);
    ASSERT_EQ(store.SetString("A", "z", "3"), 0);

    // Deleting removes the key, all its subkeys and their values, but not the parent's values.
    ASSERT_EQ(store.DeleteKey("a\\b"), 0);
    EXPECT_FALSE(store.KeyExists("A\\B"));
    EXPECT_FALSE(store.KeyExists("A\\B\\C"));
    CRegValue value;
    EXPECT_EQ(store.QueryValue("A\\BC", "y", value), 0);
    EXPECT_EQ(store.QueryValue("A", "z", value), 0);
    // Deleting a key already gone reports 2, the same code QueryValue gives for a missing value.
    EXPECT_EQ(store.DeleteKey("A\\B"), 2);
    EXPECT_EQ(store.QueryValue("A\\B\\C", "x", value), 2);

    // A leading backslash, an empty component or a line break in the key path is refused with code
    // 87 by both creating and writing.
    for (const char* bad : {"\\A", "A\\\\B", "A\nB"}) {
        EXPECT_EQ(store.CreateKey(bad), 87) << bad;
        EXPECT_EQ(store.SetString(bad, "v", "1"), 87) << bad;
    }
    // A line break in a value name is refused the same way.
    EXPECT_EQ(store.SetString("A", "line\nbreak", "1"), 87);
}

TEST_F(RegStoreTest, FileAndNewFoldersAreOwnerOnly)
{
    // umask 0 removes the process mask, so the modes checked below come from the store itself; the
    // old mask is restored right after the write, before any assertion can return early.
    const mode_t oldMask = umask(0);
    const int code = Store().SetDword("Key", "Value", 1);
    umask(oldMask);
    ASSERT_EQ(code, 0);

    struct stat info {};
    ASSERT_EQ(stat(m_strFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Both folders the store had to create are checked; the one above them came from mkdtemp.
    for (const fs::path& folder : {fs::path(m_strFile).parent_path(), fs::path(m_strFile).parent_path().parent_path()}) {
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

TEST_F(RegStoreTest, PathBlockedByAFileOrAFolderFails)
{
    // A regular file sits where a folder of the store path is needed.
    std::ofstream(m_strDir + "/blocker") << "not a folder";
    CRegStore underFile(m_strDir + "/blocker/sub/registry.reg", "HKEY_CURRENT_USER");
    // Writing fails with 3, while reading treats the unreachable file as an empty store and
    // reports 2, as for a missing value.
    EXPECT_EQ(underFile.SetString("Key", "v", "1"), 3);
    CRegValue value;
    EXPECT_EQ(underFile.QueryValue("Key", "v", value), 2);

    // With a folder where the file belongs, reading and writing both fail with 5 and nothing is
    // left inside or beside it: the temporary folder still holds only the blocker and folder.reg.
    fs::create_directories(m_strDir + "/folder.reg");
    CRegStore onFolder(m_strDir + "/folder.reg", "HKEY_CURRENT_USER");
    EXPECT_EQ(onFolder.SetString("Key", "v", "1"), 5);
    EXPECT_EQ(onFolder.QueryValue("Key", "v", value), 5);
    EXPECT_EQ(fs::directory_iterator(m_strDir + "/folder.reg"), fs::directory_iterator());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_strDir), fs::directory_iterator()), 2);
}

TEST_F(RegStoreTest, FailedWriteLeavesTheOldFileWhole)
{
    CRegStore store = Store();
    ASSERT_EQ(store.SetString("Key", "keep", "old"), 0);
    const std::string before = ReadFile();

    // Files may not grow past 4 KiB: the new content cannot be written in full.
    rlimit oldLimit{};
    // RLIMIT_FSIZE caps file size at 4096 bytes; SIGXFSZ, sent when a write passes the cap, is
    // ignored so the write fails with an error instead of ending the process; both are restored
    // before any assertion.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = oldLimit;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes cannot fit under the 4096-byte cap, so this write must fail.
    const int code = store.SetString("Key", "big", std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    // Code 112 is reported, the file is exactly as before and its folder holds only that file, so
    // the new content went to a separate file that was removed.
    EXPECT_EQ(code, 112);
    EXPECT_EQ(ReadFile(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(m_strFile).parent_path()), fs::directory_iterator()), 1)
        << "the temporary file is removed";
    CRegValue value;
    // The old value still reads back after the failed write.
    EXPECT_EQ(store.QueryValue("Key", "keep", value), 0);
    EXPECT_EQ(value.m_data, "old");
}

// A rewrite keeps every line it did not change byte for byte in its place: comments,
// garbled lines, and a key line it cannot read together with the values under it,
// which belong to no key (never to the key before them).
TEST_F(RegStoreTest, RewriteKeepsWhatItDidNotUnderstandInPlace)
{
    using namespace std::string_literals;
    // The NUL byte before the third header keeps that line from reading as a header, so Stray
    // belongs to no key; the last line has no line end.
    const std::string before = "REGEDIT4\r\n"
                               "; kept by hand: polling was 3 s\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Known]\r\n"
                               "\"Polling Frequency\"=dword:00000bb8\r\n"
                               "# not a value\r\n"
                               "\"Raw\"=hex:01,\\\r\n"
                               "  02\r\n"
                               "\r\n"
                               "[HKEY_CURRENT_USER\\Software\\No bracket\r\n"
                               "\"Lost\"=\"value of the key above\"\r\n"
                               "\0[HKEY_CURRENT_USER\\Software\\Nul]\r\n"s
                               "\"Stray\"=\"x\"\r\n"
                               "trailing words without a line end";
    WriteFile(before);
    CRegStore store = Store();
    CRegValue value;
    // Neither value below an unreadable header is given to the key above it.
    EXPECT_EQ(store.QueryValue("Software\\Known", "Stray", value), 2);
    EXPECT_EQ(store.QueryValue("Software\\Known", "Lost", value), 2);

    ASSERT_EQ(store.SetDword("Software\\Known", "Polling Frequency", 5000), 0);
    std::string expected = before;
    // Changing one value rewrites only its line; every CRLF and every unreadable line stays as it
    // was.
    expected.replace(expected.find("dword:00000bb8"), 14, "dword:00001388");
    EXPECT_EQ(ReadFile(), expected);

    // A new value goes after the last value of its key; a new key at the end.
    ASSERT_EQ(store.SetString("Software\\Known", "New", "n"), 0);
    ASSERT_EQ(store.SetString("Software\\Other", "x", "y"), 0);
    // The +2 steps past the CRLF ending the continued Raw line, so New lands after the key's last
    // value and before the blank line; new lines end in LF only.
    expected.insert(expected.find("\r\n\r\n[HKEY_CURRENT_USER\\Software\\No bracket") + 2, "\"New\"=\"n\"\n");
    // The file ended without a line end, so the first \n ends that line and the second makes the
    // blank line before the new header.
    expected += "\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"x\"=\"y\"\n\n";
    EXPECT_EQ(ReadFile(), expected);
    // Raw, spread over two lines, still reads as two bytes after the rewrites.
    ASSERT_EQ(store.QueryValue("Software\\Known", "Raw", value), 0);
    EXPECT_EQ(value.m_data, "\x01\x02");

    // Deleting a key takes its own lines only.
    ASSERT_EQ(store.DeleteKey("Software\\Other"), 0);
    // No trace of the deleted key remains, while the unterminated last line survives.
    EXPECT_EQ(ReadFile().find("Other"), std::string::npos);
    EXPECT_NE(ReadFile().find("trailing words without a line end"), std::string::npos);
}

}  // namespace
