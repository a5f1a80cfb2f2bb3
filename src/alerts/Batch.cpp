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

// Fills the string-table text kErrorText with the decimal code and the system's message for that
// code.
std::string ErrorText(int nError)
{
    return FormatInserts(LoadString(kErrorText), {std::to_string(nError), SystemMessageText(nError)});
}
}  // namespace

bool CBatch::Execute(CAlertServices& services, std::string& strError, const CAlertSubject& monitor, bool bForce,
                     std::uint32_t dwRequired) const
{
    // With flags BATCH_ENABLED and dwRequired BATCH_REPEAT, the AND is 0, so it returns true
    // without opening anything.
    if (!bForce && (m_dwFlags & dwRequired) == 0)
        return true;
    // Field codes are expanded under the capacity limit, so the target fits the fixed buffer.
    const std::string target = CExecutionFilter(&monitor).Expand(m_strFile, kPathCapacity);
    const int nError = services.ShellOpen(target);
    if (nError == 0)
        return true;
    strError = ErrorText(nError);
    return false;
}

void CBatch::Test(CAlertServices& services, const CAlertSubject& monitor,
                  std::function<void(const std::string& strError)> done) const
{
    const std::string target = CExecutionFilter(&monitor).Expand(m_strFile, kPathCapacity);
    // done is moved into the callback, which runs later with the opener's result.
    services.ShellOpenAsync(target, [done = std::move(done)](int nError) {
        done(nError == 0 ? std::string() : ErrorText(nError));
    });
}
