// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/ArchiveException.h"

#include "platform/MessageFormat.h"

namespace {
std::string Text(CArchiveException::ECause cause, const std::string& strFileName)
{
    // This pattern is kept for any cause not listed below.
    const char* pattern = "An unknown error occurred while accessing %1.";
    switch (cause) {
    case CArchiveException::readOnly:
        pattern = "Tried to write to %1 while reading it.";
        break;
    case CArchiveException::endOfFile:
        pattern = "Unexpected end of %1.";
        break;
    case CArchiveException::writeOnly:
        pattern = "Tried to read from %1 while writing it.";
        break;
    case CArchiveException::badIndex:
        pattern = "%1 has an invalid format.";
        break;
    case CArchiveException::badClass:
        pattern = "%1 holds an object of an unknown kind.";
        break;
    }
    // %1 takes the file name; an empty name becomes "an unnamed file", so the message never reads
    // with a gap.
    return FormatInserts(pattern, {strFileName.empty() ? std::string("an unnamed file") : strFileName});
}
}  // namespace

// The message is built from the cause first; m_strFileName keeps the raw name, which may be empty.
CArchiveException::CArchiveException(ECause cause, std::string strFileName)
    : CAppException(Text(cause, strFileName)), m_cause(cause), m_strFileName(std::move(strFileName))
{
}
