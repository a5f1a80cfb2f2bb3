// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/Batch.h"

#include "alerts/AlertServices.h"
#include "alerts/ExecutionFilter.h"
#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

namespace {
// The expanded target is kept in a buffer of 520 characters with its terminator.
constexpr std::size_t kPathCapacity = 519;
constexpr unsigned kErrorText = 1106;
}  // namespace

bool CBatch::Execute(CAlertServices& services, std::string& strError, const CAlertSubject& monitor, bool bForce,
                     std::uint32_t dwRequired) const
{
    if (!bForce && (m_dwFlags & dwRequired) == 0)
        return true;
    const std::string target = CExecutionFilter(&monitor).Expand(m_strFile, kPathCapacity);
    const int nError = services.ShellOpen(target);
    if (nError == 0)
        return true;
    strError = FormatInserts(LoadString(kErrorText), {std::to_string(nError), SystemMessageText(nError)});
    return false;
}
