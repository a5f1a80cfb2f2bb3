// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// "Error #%1: %2" with a system error code and its text, as the pages show errors of
// files and programs.
std::string SystemErrorText(int nCode);
