// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Texts for the system error codes the program produces (file, shell, time-out and
// echo codes); empty for a code the table does not know. The texts carry no final
// period, since "Error #%1: %2." adds one.
std::string SystemMessageText(int code);
