// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SoundEvent.h"

#include "alerts/AlertServices.h"
#include "alerts/ExecutionFilter.h"
#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

namespace {
// The expanded path is kept in a buffer of 520 characters with its terminator.
constexpr std::size_t kPathCapacity = 519;
constexpr unsigned kErrorText = 1106;
}  // namespace

int CSoundEvent::Play(CAlertServices& services, const CAlertSubject& context) const
{
    // Field codes are expanded against the given subject, with the result capped at kPathCapacity;
    // only the SOUND_REPEAT bit of m_dwFlags decides whether it loops.
    const std::string path = CExecutionFilter(&context).Expand(m_strFile, kPathCapacity);
    return services.PlaySound(path, (m_dwFlags & SOUND_REPEAT) != 0);
}

bool CSoundEvent::Test(CAlertServices& services, const CAlertSubject& context, std::string& strError) const
{
    const int nError = Play(services, context);
    // Success is exactly a zero return; strError is left untouched then.
    if (nError == 0)
        return true;
    // The kErrorText string resource gets two inserts: the numeric code and the system's text for
    // that same code.
    strError = FormatInserts(LoadString(kErrorText), {std::to_string(nError), SystemMessageText(nError)});
    return false;
}
