// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "persistence/AppException.h"

// An archive error with its cause; the data file reader tells the causes apart.
class CArchiveException : public CAppException {
public:
    enum ECause : int {
        readOnly = 2,    // a store on an archive opened for loading
        endOfFile = 3,   // a load needs more bytes than are left
        writeOnly = 4,   // a load on an archive opened for storing
        badIndex = 5,    // a wrong magic or version, or a reference that cannot be honoured
        badClass = 6,    // an object of a class the reader does not know
    };

    CArchiveException(ECause cause, std::string strFileName);

    ECause m_cause;
    std::string m_strFileName;
};
