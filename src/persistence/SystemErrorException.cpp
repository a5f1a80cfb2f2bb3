// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/SystemErrorException.h"

#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

namespace {
// String-table IDs of the two message patterns, one of which has a third insert for the data.
constexpr unsigned kErrorWithData = 25266;
constexpr unsigned kError = 25260;

std::string Text(int nError, const std::string& strData)
{
    const std::string code = std::to_string(nError);
    const std::string system = SystemMessageText(nError);
    // An empty data text picks the pattern with two inserts, the code and its system text.
    if (strData.empty())
        return FormatInserts(LoadString(kError), {code, system});
    return FormatInserts(LoadString(kErrorWithData), {code, system, strData});
}
}  // namespace

CSystemErrorException::CSystemErrorException(int nError, std::string strData)
    : CAppException(Text(nError, strData)), m_nError(nError), m_strData(std::move(strData))
{
}
