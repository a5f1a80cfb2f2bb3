// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class CAppPrefs;

// The e-mail settings on the command line:
//   email                       shows them (a password as ***)
//   email set [options]         changes them with the E-mail page's rules and messages;
//                               --password-stdin reads the password from standard input
//   email test [N]              sends a test message for monitor N (default: the first)
class CEmailCommand {
public:
    // A test that was not sent ends with 1; bad input throws the command line's usage
    // error (nothing is stored).
    enum : int { kOk = 0, kNotSent = 1 };

    // args: "email" and what follows. bSave: whether the settings were changed and must
    // be saved.
    static int Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pIn, std::FILE* pOut,
                       std::FILE* pErr, bool& bSave);

    static void PrintUsage(std::FILE* f);
};
