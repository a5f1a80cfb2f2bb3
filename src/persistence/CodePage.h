// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

// The locale's character set (LC_CTYPE), which stands in for the ANSI code page:
// old data files may hold 8-bit strings in it, and the log file is written in it.

// Bytes in the locale's character set to UTF-8; what cannot be converted becomes
// U+FFFD.
std::string LocaleToUtf8(std::string_view bytes);
// UTF-8 to the locale's character set; false when a character has no form there.
bool Utf8ToLocale(std::string_view text, std::string& out);
