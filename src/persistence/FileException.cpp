// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/FileException.h"

#include "platform/MessageFormat.h"

namespace {
// Gives the message pattern for a cause, with %1 standing for the file name.
const char* Pattern(CFileException::ECause cause)
{
    switch (cause) {
    case CFileException::none:
        return "No error occurred.";
    case CFileException::genericException:
        // Falls through to the unknown-error text below, the same text any value outside the enum
        // gets.
        break;
    case CFileException::fileNotFound:
        return "%1 was not found.";
    case CFileException::badPath:
        return "%1 contains an incorrect path.";
    case CFileException::tooManyOpenFiles:
        return "Could not open %1 because there are too many open files.";
    case CFileException::accessDenied:
        return "Access to %1 was denied.";
    case CFileException::invalidFile:
        return "An incorrect file handle was associated with %1.";
    case CFileException::removeCurrentDir:
        return "Could not remove %1 because it is the current directory.";
    case CFileException::directoryFull:
        return "Could not create %1 because the directory is full.";
    case CFileException::badSeek:
        return "Seek failed on %1";
    case CFileException::hardIO:
        return "Encountered a hardware I/O error while accessing %1.";
    case CFileException::sharingViolation:
        return "Encountered a sharing violation while accessing %1.";
    case CFileException::lockViolation:
        return "Encountered a locking violation while accessing %1.";
    case CFileException::diskFull:
        return "Disk full while accessing %1.";
    case CFileException::endOfFile:
        return "Attempted to access %1 past its end.";
    }
    return "An unknown error occurred while accessing %1.";
}

std::string Text(CFileException::ECause cause, const std::string& strFileName)
{
    // An empty name is given as "an unnamed file", so the message never has a blank where the name
    // belongs.
    return FormatInserts(Pattern(cause), {strFileName.empty() ? std::string("an unnamed file") : strFileName});
}
}  // namespace

CFileException::CFileException(ECause cause, int nOsError, std::string strFileName)
    : CAppException(Text(cause, strFileName)), m_cause(cause), m_lOsError(nOsError),
      m_strFileName(std::move(strFileName))
{
}

CFileException::ECause CFileException::CauseFromSystemError(int nSystemError)
{
    // Several codes can share one cause; for example 3, 123 and 206 all give badPath. 0 gives
    // none, and any code not listed gives genericException.
    switch (nSystemError) {
    case 0:
        return none;
    case 2:
        return fileNotFound;
    case 3:
    case 123:  // invalid name
    case 206:  // name too long
        return badPath;
    case 4:
        return tooManyOpenFiles;
    case 5:
    case 11:  // bad format
    case 183: // already exists
        return accessDenied;
    case 6:
        return invalidFile;
    case 16:
        return removeCurrentDir;
    case 18:
        return directoryFull;
    case 25:
        return badSeek;
    case 31:
    case 1117:
        return hardIO;
    case 32:
        return sharingViolation;
    case 33:
        return lockViolation;
    case 38:
        return endOfFile;
    case 112:
        return diskFull;
    default:
        return genericException;
    }
}

CFileException CFileException::FromSystemError(int nSystemError, const std::string& strFileName)
{
    // Keeps the raw system code in m_lOsError next to the cause, so a handler can see the exact
    // code even for genericException.
    return CFileException(CauseFromSystemError(nSystemError), nSystemError, strFileName);
}
