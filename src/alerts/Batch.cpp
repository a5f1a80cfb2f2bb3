// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/Batch.h"

#include "alerts/AlertServices.h"
#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

bool CBatch::Execute(CAlertServices& services, std::string& strError, const CServer& /*monitor*/, bool bForce,
                     std::uint32_t dwRequired) const
{
    if (!bForce && (m_dwFlags & dwRequired) == 0)
        return true;
    const int nError = services.ShellOpen(m_strFile);
    if (nError == 0)
        return true;
    strError = FormatInserts(LoadString(1106), {std::to_string(nError), SystemMessageText(nError)});
    return false;
}
