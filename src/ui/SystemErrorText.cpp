// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SystemErrorText.h"

#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kErrorNumberText = 25260;
}  // namespace

std::string SystemErrorText(int nCode)
{
    // Fills the loaded text's two inserts with the code in decimal and the system's message, as in
    // "Error #21: The device is not ready."
    return FormatInserts(LoadString(kErrorNumberText), {std::to_string(nCode), SystemMessageText(nCode)});
}
