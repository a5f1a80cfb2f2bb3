// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/AppFileLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <strings.h>

#include "Version.h"
#include "persistence/Archive.h"
#include "persistence/CodePage.h"
#include "persistence/FileException.h"
#include "platform/ErrorCodes.h"
#include "platform/FileOps.h"
#include "platform/Clock.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kHeader = 1107;
constexpr std::uint32_t kVersion = 0x00010000;
constexpr std::uint32_t kClassMarker = 0x00010000;
// Longest failure reason, in bytes, that is put into the disabled message.
constexpr std::size_t kMaxReason = 258;

// Text-mode output: every line break becomes CR LF, in the locale's character set.
bool AppendText(std::string& out, const std::string& text)
{
    std::string converted;
    if (!Utf8ToLocale(text, converted))
        return false;
    for (char c : converted) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return true;
}

// Owns a descriptor and closes it on every exit from Write, each throw included.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
}  // namespace

void CAppFileLog::AppendLine(const std::string& line)
{
    try {
        Write(line);
    } catch (const CFileException& e) {
        std::string reason = e.GetErrorMessage();
        // A failure without message text is dropped without telling m_fnDisabled.
        if (reason.empty())
            return;
        if (reason.size() > kMaxReason) {
            std::size_t n = kMaxReason;
            // Backs up over UTF-8 continuation bytes (10xxxxxx), so the cut lands on the first
            // byte of a character and the kept part holds only whole characters.
            while (n > 0 && (static_cast<unsigned char>(reason[n]) & 0xC0) == 0x80)
                --n;  // not in the middle of a character
            reason.resize(n);
        }
        // The receiver is told only when one is set; other exception types are not caught here.
        if (m_fnDisabled)
            m_fnDisabled("File logging disabled: " + reason);
    }
}

void CAppFileLog::Write(const std::string& line)
{
    // An empty path is reported as a bad path before any system call.
    if (m_strPath.empty())
        throw CFileException(CFileException::badPath, ERROR_INVALID_NAME, m_strPath);
    // Created if missing, never truncated; appends go to the end whatever others do.
    CFd fd(open(m_strPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
        throw CFileException::FromSystemError(SystemErrorFromErrno(errno, m_strPath), m_strPath);
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0)
        throw CFileException::FromSystemError(SystemErrorFromErrno(errno, m_strPath), m_strPath);

    std::string out;
    // Only a non-empty file is checked, while an empty or newly created one receives the header
    // instead.
    if (st.st_size > 0) {
        // A file that does not start with the program's name is someone else's.
        const std::string name = kestrelon::version::kAppName;
        std::string head(name.size(), '\0');
        const ssize_t n = pread(fd.Get(), head.data(), head.size(), 0);
        // The first bytes must equal the program's name, ignoring case. A file shorter than the
        // name, or with a different start, is refused with ERROR_BAD_FORMAT and nothing is written
        // to it.
        if (n != static_cast<ssize_t>(head.size()) || strncasecmp(head.c_str(), name.c_str(), name.size()) != 0)
            throw CFileException(CFileException::accessDenied, ERROR_BAD_FORMAT, m_strPath);
    } else if (!AppendText(out, LoadString(kHeader) + "\n")) {
        throw CFileException(CFileException::diskFull, -1, m_strPath);
    }
    // With file logging off, an empty file still receives the header but no event line.
    if (IsEnabled()) {
        const std::string prefix = (m_dwFlags & LOG_DATE_PREFIX) ? DatePrefix() : std::string();
        if (!AppendText(out, prefix + line + "\n"))
            throw CFileException(CFileException::diskFull, -1, m_strPath);
    }
    std::size_t done = 0;
    // write may store fewer bytes than asked, so the loop continues from where it stopped and
    // retries after EINTR.
    while (done < out.size()) {
        const ssize_t n = write(fd.Get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw CFileException(CFileException::diskFull, SystemErrorFromErrno(errno, m_strPath), m_strPath);
        done += static_cast<std::size_t>(n);
    }
}

std::string CAppFileLog::DatePrefix() const
{
    // The set clock wins; otherwise the system's local time is formatted with the same "%Y-%m-%d "
    // pattern.
    if (m_pClock)
        return m_pClock->Now().Format("%Y-%m-%d ");
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[128];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d ", &tm));
}

void CAppFileLog::Serialize(CArchive& ar)
{
    ar.Reserved32(1);  // base-class marker
    // Fields of a newer record cannot be found, so it is refused rather than misread.
    ar.Version(kVersion);
    ar.Value(m_strAux);
    // Storing writes the archive's current time and loading reads the saved one; either way
    // m_tSaved ends up holding it.
    std::int64_t tSaved = ar.IsStoring() ? ar.m_tNow : 0;
    ar.Time(tSaved);
    m_tSaved = tSaved;
    ar.Value(m_dwFlags);
    ar.Value(m_nAux);
    ar.Reserved32(4);
    ar.Value(m_strPath);
    ar.ReservedStrings(2);
    ar.Reserved32(2);
    ar.ReservedStrings(2);
    ar.Reserved32(4);
    std::uint32_t dwMarker = kClassMarker;
    ar.Value(dwMarker);  // read and ignored
}
