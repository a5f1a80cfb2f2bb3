// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>

// The numbered texts of resources/strings.txt (UTF-8).
// Empty when the table has no text with that number.
std::string LoadString(unsigned id);
// The line-th text (from 0) of a text whose alternatives are separated by line breaks;
// empty when there is no such line.
std::string LoadStringLine(unsigned id, std::size_t line);
// Whether the table holds a text with that number.
bool HasString(unsigned id);
