// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/DataFileIo.h"

#include <cerrno>

#include "persistence/ArchiveException.h"
#include "persistence/FileException.h"
#include "platform/FileOps.h"

std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    // An EFBIG result means the read was refused at kMaxDataFileSize. It is reported as a badIndex
    // archive error rather than a file error.
    const int err = ReadFileBytes(path, bytes, kMaxDataFileSize);
    if (err == EFBIG)
        throw CArchiveException(CArchiveException::badIndex, path);
    if (err != 0)
        throw CFileException::FromSystemError(SystemErrorFromErrno(err, path), path);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bSync)
{
    const int err = ReplaceFile(path, bytes, bSync);
    if (err == 0)
        return;
    const int code = SystemErrorFromErrno(err, path);
    // Only these four errno values become diskFull, with the system code kept. Any other value
    // gets its cause from the general mapping.
    if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO)
        throw CFileException(CFileException::diskFull, code, path);
    throw CFileException::FromSystemError(code, path);
}
