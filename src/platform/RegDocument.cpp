// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegDocument.h"

#include <cstdio>
#include <utility>

namespace {

// Reads and edits a registry export text while keeping its bytes. Parse cuts the content into
// physical lines and records for each CLine its text, its kind (key header, value or other),
// whether it lies in a key under m_strRootName, that key's lowercase path, and the parsed name and
// value. HasKey and Find scan those records by lowercase path. SetValue, CreateKey and DeleteKey
// replace, insert or erase whole records. Text() joins the stored texts, so lines the edits did
// not touch come out unchanged.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the ASCII letters A to Z are folded; every other byte, including each byte of a multi-byte
// character, is kept as it is.
std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerAscii(c);
    return result;
}

// Differs from comparing two Lower() results only in allocating nothing; non-ASCII bytes must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Also drops '\r', so a file with CRLF line ends parses the same as one with LF ends.
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to maxDigits hex digits, nothing else.
bool ParseHexNumber(std::string_view text, std::size_t maxDigits, std::uint32_t& value)
{
    // The digit limit keeps the value within 32 bits. For example, "1f" gives 0 then 1, then
    // 1<<4|15 = 31.
    if (text.empty() || text.size() > maxDigits)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// A quoted string starting at text[0] == '"': its unescaped contents and the rest of
// the text after the closing quote; false when the quote is never closed.
bool ParseQuoted(std::string_view text, std::string& value, std::string_view& rest)
{
    value.clear();
    // Starts at 1 to skip the opening quote.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < text.size())
            ++i;
        // After a backslash, i has already moved past it, so the escaped character is kept
        // literally. A backslash that is the last character is kept as itself, and the loop then
        // ends unclosed.
        value += text[i];
    }
    return false;
}

// The inverse of ParseQuoted: only the quote and the backslash are escaped, and every other byte
// is written as it is.
std::string Quote(std::string_view text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

// "aa,bb,cc" (blanks allowed around the bytes, a trailing comma tolerated).
bool ParseHexBytes(std::string_view list, std::string& bytes)
{
    bytes.clear();
    list = TrimRight(TrimLeft(list));
    if (list.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(',', start);
        // An empty token ends parsing. It succeeds only for the nothing after a final comma: "aa,"
        // succeeds, while "aa,,bb" or ",aa" fails.
        const std::string_view token =
            TrimRight(TrimLeft(list.substr(start, end == std::string_view::npos ? end : end - start)));
        if (token.empty())
            return end == std::string_view::npos && start == list.size();  // only after a last comma
        std::uint32_t byte = 0;
        if (!ParseHexNumber(token, 2, byte))
            return false;
        // At most two digits, so the value is always a single byte.
        bytes += static_cast<char>(byte);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The text after '=' of a value line.
bool ParseData(std::string_view data, CRegValue& value)
{
    data = TrimRight(TrimLeft(data));
    if (!data.empty() && data.front() == '"') {
        std::string_view rest;
        if (!ParseQuoted(data, value.m_data, rest) || !TrimLeft(rest).empty())
            return false;
        value.m_dwType = REG_SZ;
        return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
        std::uint32_t number = 0;
        // One to eight hex digits after "dword:"; anything else on the line makes the whole line
        // unreadable.
        if (!ParseHexNumber(data.substr(6), 8, number))
            return false;
        value.m_dwType = REG_DWORD;
        // The number is stored as four bytes, least significant first. For example, dword:00000102
        // becomes 02 01 00 00.
        value.m_data.clear();
        for (int i = 0; i < 4; ++i)
            value.m_data += static_cast<char>(number >> (8 * i) & 0xff);
        return true;
    }
    std::uint32_t type = REG_BINARY;
    std::string_view list;
    if (StartsWithNoCase(data, "hex:")) {
        list = data.substr(4);
    } else if (StartsWithNoCase(data, "hex(")) {
        // The type is hex inside the parentheses: "hex(1a):" gives type 26. A missing "):" or bad
        // digits reject the line.
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), 8, type))
            return false;
        list = data.substr(close + 2);
    } else {
        return false;
    }
    if (!ParseHexBytes(list, value.m_data))
        return false;
    value.m_dwType = type;
    // Text written as bytes carries its terminating NUL; the text itself does not.
    if (type == REG_SZ && !value.m_data.empty() && value.m_data.back() == '\0')
        value.m_data.pop_back();
    return true;
}

// "hex(N):" followed by the bytes, wrapped the way the format's editors do.
std::string HexData(std::string prefix, std::string_view bytes, std::size_t nameLength)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string result = std::move(prefix);
    // Counts the output width from the line's start, taking in the name, '=' and the prefix.
    std::size_t column = nameLength + 1 + result.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        result += kDigits[byte >> 4];
        result += kDigits[byte & 0xf];
        column += 2;
        if (i + 1 < bytes.size()) {
            result += ',';
            ++column;
            // Breaks only after a comma, never after the last byte. The break is a backslash, a
            // newline and two spaces, which Parse joins back through IsContinuationLine.
            if (column > 75) {
                result += "\\\n  ";
                column = 2;
            }
        }
    }
    return result;
}

std::string FormatValue(const std::string& name, const CRegValue& value)
{
    // An empty name is written as '@', which Parse reads back as the empty name.
    std::string line = name.empty() ? std::string("@") : Quote(name);
    line += '=';
    const std::string& data = value.m_data;
    if (value.m_dwType == REG_SZ) {
        // Parse splits at '\n' and trims '\r', so such text could not come back from quotes. The
        // added NUL is the one ParseData strips on reading.
        if (data.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos)
            return line + Quote(data);
        // No escape exists for these in a quoted string: store the text as bytes.
        return line + HexData("hex(1):", data + '\0', line.size());
    }
    // Only a four-byte DWORD uses the dword form. Bytes 02 01 00 00 are read back to front into
    // 0x00000102. Other sizes fall through to the generic hex(N) form.
    if (value.m_dwType == REG_DWORD && data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
        char text[16];
        std::snprintf(text, sizeof(text), "dword:%08x", number);
        return line + text;
    }
    // Plain "hex:" is what ParseData takes as REG_BINARY when no type is given.
    if (value.m_dwType == REG_BINARY)
        return line + HexData("hex:", data, line.size());
    char prefix[24];
    // The type is written in lowercase hex, the form ParseHexNumber reads back.
    std::snprintf(prefix, sizeof(prefix), "hex(%x):", value.m_dwType);
    return line + HexData(prefix, data, line.size());
}

// A line that was meant to name a key but cannot be read as one: "[" is its first
// character after blanks and control characters. What follows it belongs to no key
// the program knows, never to the key before it.
bool IsDamagedKeyLine(std::string_view line)
{
    // Spaces and control characters are skipped, so "\t [x" counts. An empty or all-blank line is
    // not a damaged key line.
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == ' ')
            continue;
        return c == '[';
    }
    return false;
}

bool IsContinuationLine(std::string_view line)
{
    // Only the text before the line's '\n' counts. For example, "  00,01" continues a byte list,
    // while "\"v\"=..." or "[k]" starts something new.
    const std::string_view text = TrimRight(TrimLeft(line.substr(0, line.find('\n'))));
    return !text.empty() && text.front() != '[' && text.front() != '"' && text.front() != '@' &&
           !IsDamagedKeyLine(text);
}

// The line end a replacement of text keeps: the one text had.
std::string_view LineEnd(std::string_view text)
{
    // A line whose text lacks a line end, which can only be the file's last line, keeps none.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        return "\r\n";
    return !text.empty() && text.back() == '\n' ? "\n" : "";
}

}  // namespace

// A single trailing backslash is allowed (key paths are often kept with one); a
// leading one, empty names or line breaks are not.
bool CRegDocument::SplitKeyPath(std::string_view path, std::vector<std::string_view>& names)
{
    // The views point into path, which must outlive names. "A\B\" gives {"A","B"}, "\A" and "A\\B"
    // fail, and "" or "\" gives no names, meaning the root key itself.
    names.clear();
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.empty())
        return true;
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty())
            return false;
        names.push_back(name);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}


// The lowercase path is the form stored in each line's m_strKey and compared everywhere. No names
// give "", the root's own key.
std::string CRegDocument::LowerPath(const std::vector<std::string_view>& names)
{
    std::string path;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            path += '\\';
        path += Lower(names[i]);
    }
    return path;
}

void CRegDocument::Parse(std::string_view content)
{
    m_lines.clear();
    // Each physical line keeps its '\n', so joining the stored texts rebuilds the content exactly.
    std::vector<std::string_view> physical;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        physical.push_back(content.substr(start, next - start));
        start = next;
    }

    bool bInKey = false;
    std::string key;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        CLine out;
        out.m_strText = physical[i];
        const std::string_view line = TrimRight(TrimLeft(physical[i].substr(0, physical[i].find('\n'))));
        // Every line that starts with '[' is treated as a header. Its path runs from after '[' to
        // the last ']' on the line.
        if (!line.empty() && line.front() == '[') {
            bInKey = false;
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                const std::string_view full = line.substr(1, close - 1);
                // With root name "R", "[r\A\b]" gives below "\A\b", and so key "a\b". "[RX]" and
                // "[R\]" fail bBelow and belong to no known key.
                std::string_view below = full.substr(std::min(full.size(), m_strRootName.size()));
                const bool bRoot = StartsWithNoCase(full, m_strRootName);
                const bool bBelow = below.empty() || (below.front() == '\\' && below.size() > 1);
                if (bRoot && bBelow) {
                    if (!below.empty())
                        below.remove_prefix(1);
                    if (SplitKeyPath(below, names)) {
                        bInKey = true;
                        key = LowerPath(names);
                        out.m_kind = EKind::kKey;
                        out.m_strName = below;
                    }
                }
            }
            // Any header, even one outside the root or unreadable, ends the key before it. Lines
            // up to the next readable header then belong to no key.
            out.m_bInKey = bInKey;
            out.m_strKey = bInKey ? key : std::string();
            m_lines.push_back(std::move(out));
            continue;
        }
        // Covers a '[' hidden behind control characters, which the trimmed check above misses.
        if (IsDamagedKeyLine(line))
            bInKey = false;
        out.m_bInKey = bInKey;
        out.m_strKey = bInKey ? key : std::string();
        // Blank lines, comments and unreadable lines inside a key stay kind other but keep the
        // key's path. SetValue skips them, while DeleteKey removes them with the key.
        if (!bInKey || line.empty() || (line.front() != '"' && line.front() != '@')) {
            m_lines.push_back(std::move(out));
            continue;
        }

        std::string name;
        std::string_view rest;
        // '@' names the default value, kept here as the empty name. An unclosed quoted name leaves
        // nothing after it, so the line stays other.
        if (line.front() == '@')
            rest = line.substr(1);
        else if (!ParseQuoted(line, name, rest))
            rest = {};
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=') {
            m_lines.push_back(std::move(out));
            continue;
        }
        // Everything after '=' is the data, quotes and all; a name without '=' leaves the line
        // other.
        std::string data(TrimLeft(rest.substr(1)));
        // Byte lists may go on over several lines, each but the last ending in '\'; a
        // blank line or one that starts a key or a value is never part of one.
        if (StartsWithNoCase(data, "hex")) {
            // "\"v\"=hex:01,\\" followed by "  02" becomes data "hex:01,02". Both physical lines
            // then live in one record, so replacing the value replaces them together.
            while (!data.empty() && data.back() == '\\' && i + 1 < physical.size() &&
                   IsContinuationLine(physical[i + 1])) {
                data.pop_back();
                ++i;
                out.m_strText += physical[i];
                data += TrimRight(TrimLeft(physical[i].substr(0, physical[i].find('\n'))));
            }
        }
        // Data that does not parse leaves the line as other in its key, and its name is discarded.
        if (ParseData(data, out.m_value)) {
            out.m_kind = EKind::kValue;
            out.m_strName = std::move(name);
        }
        m_lines.push_back(std::move(out));
    }
}

std::string CRegDocument::Text() const
{
    // An unedited document returns its parsed content byte for byte.
    std::string text;
    for (const CLine& line : m_lines)
        text += line.m_strText;
    return text;
}

bool CRegDocument::HasKey(const std::vector<std::string_view>& names) const
{
    // A key counts as present when its own header or any descendant's header is in the file. A
    // parent the file names only through its subkeys is therefore found.
    const std::string path = LowerPath(names);
    const std::string childPrefix = path + '\\';
    for (const CLine& line : m_lines) {
        if (line.m_kind == EKind::kKey &&
            (line.m_strKey == path || line.m_strKey.compare(0, childPrefix.size(), childPrefix) == 0))
            return true;
    }
    return false;
}

const CRegValue* CRegDocument::Find(const std::vector<std::string_view>& names, const std::string& name) const
{
    const std::string path = LowerPath(names);
    // Later matches overwrite earlier ones, so a duplicated value resolves to its last line, the
    // same line SetValue edits. The pointer refers into m_lines, and any insert or erase can
    // invalidate it.
    const CRegValue* found = nullptr;
    for (const CLine& line : m_lines) {
        if (line.m_kind == EKind::kValue && line.m_strKey == path && EqualNoCase(line.m_strName, name))
            found = &line.m_value;
    }
    return found;
}

long CRegDocument::FindKeyLine(const std::string& lowerPath) const
{
    // The first header of the key itself; a parent named only through subkeys gives -1.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].m_kind == EKind::kKey && m_lines[i].m_strKey == lowerPath)
            return static_cast<long>(i);
    }
    return -1;
}

std::string CRegDocument::ImpliedSpelling(const std::string& lowerPath, std::size_t nNames) const
{
    // Returns the first nNames names of the first descendant header, as spelled in the file, or ""
    // when no descendant exists.
    const std::string childPrefix = lowerPath + '\\';
    for (const CLine& line : m_lines) {
        if (line.m_kind != EKind::kKey || line.m_strKey.compare(0, childPrefix.size(), childPrefix) != 0)
            continue;
        // For "Soft\App\X" with nNames 2, the search runs from 0 to 4 and then from 5 to 8, giving
        // "Soft\App".
        std::size_t nEnd = 0;
        for (std::size_t k = 0; k < nNames; ++k)
            nEnd = line.m_strName.find('\\', nEnd + (k == 0 ? 0 : 1));
        return line.m_strName.substr(0, nEnd);
    }
    return {};
}

void CRegDocument::Insert(std::size_t nAt, CLine line)
{
    // The last line of a file may lack its line end; one that gets a successor needs it.
    if (nAt > 0 && !m_lines[nAt - 1].m_strText.empty() && m_lines[nAt - 1].m_strText.back() != '\n')
        m_lines[nAt - 1].m_strText += '\n';
    // nAt may equal the line count, which appends.
    m_lines.insert(m_lines.begin() + static_cast<long>(nAt), std::move(line));
}

std::size_t CRegDocument::AppendKey(const std::vector<std::string_view>& names)
{
    // An empty document first gets the format's header line and a blank line.
    if (m_lines.empty()) {
        Insert(0, CLine{EKind::kOther, "REGEDIT4\n", false, {}, {}, {}});
        Insert(1, CLine{EKind::kOther, "\n", false, {}, {}, {}});
    }
    std::string lowerPath;
    std::string spelled;
    long nLast = -1;
    // The root's own key when there are no names; else each missing key on the way down,
    // a new name keeping the spelling its parent has in the file.
    for (std::size_t k = 0; k < std::max<std::size_t>(names.size(), 1); ++k) {
        if (!names.empty()) {
            lowerPath += (k == 0 ? "" : "\\") + Lower(names[k]);
            spelled += (k == 0 ? "" : "\\") + std::string(names[k]);
        }
        // Returns, through nLast, the index of the deepest key's header line, whether it was found
        // or inserted. The last name never takes the implied branch, so it always ends with a
        // header.
        nLast = FindKeyLine(lowerPath);
        if (nLast >= 0) {
            // Later names extend the file's spelling of this key. If the file has "[R\Soft]",
            // asking for "SOFT\New" writes "[R\Soft\New]".
            spelled = m_lines[static_cast<std::size_t>(nLast)].m_strName;
            continue;
        }
        // A parent the file names only through its subkeys exists without a line of its
        // own; the key itself needs one to hold values.
        if (const std::string known = k + 1 < names.size() ? ImpliedSpelling(lowerPath, k + 1) : std::string();
            !known.empty()) {
            spelled = known;
            continue;
        }
        // A blank line separates a new header from the text before it. The blank line takes the
        // key of that text, so it goes with it if that key is deleted.
        if (!TrimRight(TrimLeft(m_lines.back().m_strText.substr(0, m_lines.back().m_strText.find('\n')))).empty())
            Insert(m_lines.size(), CLine{EKind::kOther, "\n", m_lines.back().m_bInKey, m_lines.back().m_strKey, {}, {}});
        // No names write the bare root header "[R]".
        std::string header = "[" + m_strRootName + (spelled.empty() ? "" : "\\" + spelled) + "]\n";
        nLast = static_cast<long>(m_lines.size());
        Insert(m_lines.size(), CLine{EKind::kKey, std::move(header), true, lowerPath, spelled, {}});
        // This blank line belongs to the new key, so SetValue places values above it and DeleteKey
        // removes it. New keys always go at the end of the file, not beside their parent.
        Insert(m_lines.size(), CLine{EKind::kOther, "\n", true, lowerPath, {}, {}});
    }
    return static_cast<std::size_t>(nLast);
}

void CRegDocument::CreateKey(const std::vector<std::string_view>& names)
{
    // A key named only through its subkeys still gets a header of its own.
    if (FindKeyLine(LowerPath(names)) < 0)
        AppendKey(names);
}

void CRegDocument::SetValue(const std::vector<std::string_view>& names, const std::string& name,
                            const CRegValue& value)
{
    // A key may appear in several sections. Only its headers and value lines count, and the last
    // such line over all sections decides where a new value goes.
    const std::string path = LowerPath(names);
    long nSame = -1;
    long nAfter = -1;  // the key's last value, or its line
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const CLine& line = m_lines[i];
        if (line.m_strKey != path || !line.m_bInKey || line.m_kind == EKind::kOther)
            continue;
        nAfter = static_cast<long>(i);
        if (line.m_kind == EKind::kValue && EqualNoCase(line.m_strName, name))
            nSame = static_cast<long>(i);
    }
    // This is the last duplicate, the one Find reports.
    if (nSame >= 0) {
        // In place, with the name as it was spelled and the line end it had.
        CLine& line = m_lines[static_cast<std::size_t>(nSame)];
        // The name is written as the file spelled it, and the old line end is kept.
        line.m_strText = FormatValue(line.m_strName, value) + std::string(LineEnd(line.m_strText));
        line.m_value = value;
        return;
    }
    // No line of the key exists, not even implied: its header and any missing parents are
    // appended, and the value goes right after that header.
    if (nAfter < 0)
        nAfter = static_cast<long>(AppendKey(names));
    // Inserted after the key's last value, so any blank lines that follow the key stay below the
    // new value.
    Insert(static_cast<std::size_t>(nAfter) + 1,
           CLine{EKind::kValue, FormatValue(name, value) + "\n", true, path, name, value});
}

bool CRegDocument::DeleteKey(const std::vector<std::string_view>& names)
{
    // Removes every record tied to the key or any descendant: headers, values, and the blank,
    // comment and unreadable lines that follow them up to the next header.
    const std::string path = LowerPath(names);
    const std::string childPrefix = path + '\\';
    auto below = [&](const CLine& line) {
        return line.m_bInKey &&
               (line.m_strKey == path || line.m_strKey.compare(0, childPrefix.size(), childPrefix) == 0);
    };
    // The result is found before erasing and says whether any such header existed. Lines that
    // would be erased without one are still erased.
    bool bFound = false;
    for (const CLine& line : m_lines)
        bFound = bFound || (line.m_kind == EKind::kKey && below(line));
    // The other keys' lines, and lines outside every key, keep their order.
    std::erase_if(m_lines, below);
    return bFound;
}
