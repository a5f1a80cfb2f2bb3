// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "persistence/AppException.h"

// A file error: a cause, the system error code behind it (-1 when there is none) and
// the path. The message is the framework text for the cause with the path in it.
class CFileException : public CAppException {
public:
    enum ECause : int {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(ECause cause, int nOsError, std::string strFileName);

    // The cause a failed open gets from its system error code.
    static ECause CauseFromSystemError(int nSystemError);
    // A failed open or file operation, from its system error code.
    static CFileException FromSystemError(int nSystemError, const std::string& strFileName);

    ECause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};
