// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

struct SOCKET_NOTIFY;

// The line a mail dialogue's notification is logged with: "E-mail sent." or "E-mail
// error: %1" (the error's text, or the refusal that ended the dialogue). False for a
// notification that is not logged: progress, or the end after an error already told.
bool EmailOutcomeLine(const SOCKET_NOTIFY& notify, std::string& strLine);
