// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileOps.h"

#include "platform/ErrorCodes.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>


namespace {

// Owns one descriptor and closes it when it goes out of scope. A negative descriptor from a failed
// open is held and never closed. After an explicit Close the destructor does nothing, since m_fd
// is then -1.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // errno of a failed close, else 0.
    int Close()
    {
        int err = 0;
        if (m_fd >= 0 && close(m_fd) != 0)
            err = errno;
        m_fd = -1;
        return err;
    }

private:
    int m_fd;
};

// Writes in a loop until every byte is out, since a write may take only part. EINTR retries. A
// write of zero bytes is reported as ENOSPC, so on false errno always names a cause.
bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// An fsync of the folder makes a rename inside it durable. An empty folder, from a bare name,
// means the current one. Failures are ignored.
void SyncFolder(const std::string& folder)
{
    CFd fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        fsync(fd.Get());
}

// Writes bytes from a source (a buffer or another file) into a new temporary file
// beside path and renames it to path. errno on failure, 0 on success.
template <class Fill>
int WriteBeside(const std::string& path, bool bReplace, bool bSync, Fill fill)
{
    // mkostemp fills in the six X characters. The temporary file stays in the target's folder, so
    // the rename never crosses file systems.
    std::string temp = path + ".XXXXXX";
    CFd fd(mkostemp(temp.data(), O_CLOEXEC));  // mode 0600
    if (fd.Get() < 0)
        return errno;
    int err = 0;
    // errno is taken here, before the close below can overwrite it.
    if (!fill(fd.Get()) || (bSync && fsync(fd.Get()) != 0))
        err = errno;
    // A close error is reported only when nothing failed before it.
    if (const int closeErr = fd.Close(); err == 0)
        err = closeErr;
    // rename would silently replace an existing target, so without bReplace its presence is
    // checked just before renaming.
    if (err == 0 && !bReplace && access(path.c_str(), F_OK) == 0)
        err = EEXIST;
    if (err == 0 && rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    // On any failure the temporary file is removed and the target is left as it was.
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    if (bSync)
        SyncFolder(FolderOf(path));
    return 0;
}
}  // namespace

// Maps errno to the program's system codes. ENOENT tells a missing file from a missing folder. For
// "/a/b/c.txt" with /a/b absent the result is ERROR_PATH_NOT_FOUND; with /a/b present, or for a
// bare name, it is ERROR_FILE_NOT_FOUND. Any errno not listed gives 31.
int SystemErrorFromErrno(int err, const std::string& path)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT: {
        const std::string folder = FolderOf(path);
        return folder.empty() || FolderExists(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;  // access denied
    case EMFILE:
    case ENFILE:
        return 4;  // too many open files
    case ENOMEM:
        return 8;
    case EBUSY:
    case ETXTBSY:
        return 32;  // sharing violation
    case EINVAL:
        return 87;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 112;  // disk full
    case EEXIST:
    case ENOTEMPTY:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return 206;
    case EIO:
        return 1117;
    default:
        return 31;  // general failure
    }
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path)
{
    std::string folder = path;
    // Trailing slashes are trimmed, but a lone "/" is kept: "/tmp/x//" becomes "/tmp/x".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    return !folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSize(const std::string& path, std::uint64_t& nSize)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return false;
    nSize = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::string FolderOf(const std::string& path)
{
    // The folder keeps its trailing slash: "/a/b.txt" gives "/a/", and "b.txt" gives "". NameOf
    // takes the rest.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CreateFolders(const std::string& folder)
{
    // Each prefix that ends before a slash is made, then the whole path. For "/a/b" that is mkdir
    // "/a", then "/a/b". Starting at 1 skips a bare "/". EEXIST is tolerated, so the final check
    // catches a file standing where a folder should be.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return SystemErrorFromErrno(errno, part);
    }
    return FolderExists(folder) ? 0 : ERROR_PATH_NOT_FOUND;
}

int DeleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0 ? 0 : SystemErrorFromErrno(errno, path);
}

int MoveFile(const std::string& from, const std::string& to, bool bReplace)
{
    if (!FileExists(from))
        return SystemErrorFromErrno(ENOENT, from);
    if (!bReplace && access(to.c_str(), F_OK) == 0)
        return ERROR_ALREADY_EXISTS;
    if (rename(from.c_str(), to.c_str()) == 0) {
        SyncFolder(FolderOf(to));
        return 0;
    }
    // A move across file systems becomes copy then delete. If the delete fails, both files remain
    // and its code is returned.
    if (errno != EXDEV)
        return SystemErrorFromErrno(errno, to);
    if (const int code = CopyFile(from, to, bReplace); code != 0)
        return code;
    return DeleteFile(from);
}

int CopyFile(const std::string& from, const std::string& to, bool bReplace)
{
    CFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return SystemErrorFromErrno(errno, from);
    // The copy goes through a synced temporary file, so the target appears only when complete.
    const int err = WriteBeside(to, bReplace, true, [&](int out) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(in.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!WriteAll(out, buffer, static_cast<std::size_t>(n)))
                return false;
        }
    });
    return err == 0 ? 0 : SystemErrorFromErrno(err, to);
}

// Returns a raw errno, not a system code. The buffer is sized from fstat and grows by 4096 when
// the file is longer. A file of stat size 0 still reads through that growth, and the final resize
// trims any excess.
int ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    CFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno;
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0)
        return errno;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + 4096);  // the file may have grown meanwhile
        const ssize_t n = read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return 0;
}

// Returns a raw errno and always replaces. bSync flushes both the file and its folder.
int ReplaceFile(const std::string& path, const std::string& bytes, bool bSync)
{
    return WriteBeside(path, true, bSync, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}
