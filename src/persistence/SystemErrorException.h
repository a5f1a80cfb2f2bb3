// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "persistence/AppException.h"

// A system error code with an optional text saying where it came from (a registry
// value, a switch, a program name). Its message is "Error #%1: %2\n\nData: %3", or
// "Error #%1: %2" without a data text.
class CSystemErrorException : public CAppException {
public:
    explicit CSystemErrorException(int nError, std::string strData = {});

    int m_nError;
    std::string m_strData;
};
