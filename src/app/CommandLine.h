// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/ServerPage.h"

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

    // A command as read from the arguments, checked as far as it can be without the
    // data file (a monitor's number against the list, the pilot against the stored
    // settings and the list's size are checked when it is carried out).
    struct CCommand {
        enum class EKind { kList, kAdd, kRemove, kEnable, kDisable, kMonitoring, kConnection, kEmail };
        EKind m_kind = EKind::kList;
        CServerPage m_page;             // add; connection with a host
        bool m_bHost = false;           // connection: a host was given
        bool m_bDisabled = false;       // add
        unsigned long m_nMonitor = 0;   // remove, enable, disable: from 1; 0 when no number
        std::string m_strMonitor;       // as given
        bool m_bOn = false;             // monitoring
        std::int32_t m_nConnectionType = 0;
    };

    static bool IsCommand(const std::string& word);

    // args: the command word and its arguments. The command, or none with the message
    // for standard error; touches nothing.
    static std::optional<CCommand> Parse(const std::vector<std::string>& args, std::string& strError);

    // args: the command word and its arguments. Reads the loaded settings, changes and
    // saves them; the exit code.
    static int Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pOut, std::FILE* pErr);

    static void PrintUsage(std::FILE* f);
};
