// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class CAppPrefs;

// Edits of the data file from the command line, while no instance runs:
//   list | add HOST (--port PORT | --ping) [options] | remove N | enable N | disable N
//   | monitoring on|off | connection permanent|dialup|pilot [HOST (--port PORT | --ping)]
//   | email [set OPTIONS | test [N]]
// Input is checked with the property sheet's rules and messages.
class CCommandLine {
public:
    enum : int { kOk = 0, kFileError = 1, kUsageError = 2 };

    // Bad input: the message goes to standard error, nothing is stored.
    struct CUsageError {
        std::string strMessage;
    };

    static bool IsCommand(const std::string& word);

    // args: the command word and its arguments. Reads the loaded settings, changes and
    // saves them; the exit code.
    static int Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pOut, std::FILE* pErr);

    static void PrintUsage(std::FILE* f);
};
