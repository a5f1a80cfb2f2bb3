// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

// Text from a user, a file or a peer, made fit to be written as (part of) one line of
// a log or a terminal: control characters (C0 with tab, DEL, C1) and the Unicode line
// and paragraph separators are written as "\x1B" or "\u0085", and invalid UTF-8
// becomes U+FFFD. So an entry is always one line, and no text can move the cursor,
// set a terminal's title or forge the line after it.
std::string EscapeForLine(std::string_view text);
// The same, appended to out (for writers that keep their buffer from line to line).
void AppendForLine(std::string& out, std::string_view text);
// The same in place, for the part of text from nFrom on.
void EscapeForLineFrom(std::string& text, std::size_t nFrom);

// True when text holds a character that EscapeForLine would escape.
bool HasControlCharacter(std::string_view text);
