// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// Fills a string-table pattern with "%1".."%99" inserts the way the system's message
// formatter does: "%%" is a percent sign, "%n" a line break ("\r\n"), "%0" ends the
// text, "%." "%!" and "% " stand for the character itself; an insert may carry a
// "!s!" style suffix, which is dropped. Missing inserts are left out. The result is
// never read as a pattern again.
std::string FormatInserts(std::string_view pattern, std::initializer_list<std::string_view> inserts);
// The same, appended to out (which keeps its storage from one text to the next).
void AppendInserts(std::string& out, std::string_view pattern, std::initializer_list<std::string_view> inserts);

// printf-style formatting into a string.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
