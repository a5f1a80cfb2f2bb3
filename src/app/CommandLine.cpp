// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>

#include "app/EmailCommand.h"
#include "engine/Server.h"
#include "platform/LineText.h"
#include "platform/MessageFormat.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/MonitorList.h"

namespace {
constexpr unsigned kPilotIncomplete = 1182;
constexpr unsigned kInvalidHost = 1186;
const char* const kCommands[] = {"list",    "add",        "remove",     "enable",
                                 "disable", "monitoring", "connection", "email"};

using CUsageError = CCommandLine::CUsageError;

// An argument quoted in a message: whatever it holds stays on the message's line.
std::string Quoted(const std::string& arg)
{
    return "'" + EscapeForLine(arg) + "'";
}

// The options of a monitor on the command line: HOST (--port PORT | --ping) and, for
// add, the other fields of the Server page.
CServerPage ParseMonitor(const std::vector<std::string>& args, std::size_t nFirst, bool bAllowFields,
                         bool& bDisabled)
{
    if (nFirst >= args.size() || args[nFirst].rfind("--", 0) == 0)
        throw CUsageError{"a host is needed"};
    CServerPage page;
    page.m_strHost = args[nFirst];
    // A monitor without a host could never be checked.
    if (page.m_strHost.find_first_not_of(" \t") == std::string::npos)
        throw CUsageError{LoadString(kInvalidHost)};
    bool bPort = false;
    for (std::size_t i = nFirst + 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw CUsageError{EscapeForLine(option) + " needs a value"};
            return args[++i];
        };
        if (option == "--ping") {
            page.m_bPing = true;
        } else if (option == "--port") {
            page.m_strPort = value();
            bPort = true;
        } else if (bAllowFields && option == "--description") {
            page.m_strDescription = value();
        } else if (bAllowFields && option == "--every") {
            page.m_strFrequency = value();
        } else if (bAllowFields && option == "--alert-after") {
            page.m_strAlertAfter = value();
        } else if (bAllowFields && option == "--rtt-timeout") {
            page.m_strRttTimeout = value();
        } else if (bAllowFields && option == "--disabled") {
            bDisabled = true;
        } else {
            throw CUsageError{"unknown option " + Quoted(option)};
        }
    }
    if (page.m_bPing == bPort)
        throw CUsageError{"give either --port PORT or --ping"};
    if (auto error = page.Validate())
        throw CUsageError{error->strMessage};
    return page;
}

// The number of a monitor in the list (from 1), not yet held against the list; 0 when
// the text is no such number.
unsigned long MonitorNumber(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        throw CUsageError{args[0] + " needs the number of a monitor"};
    const std::string& text = args[1];
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long n = std::stoul(text);
    return n <= CMonitorList::kMaxMonitors ? n : 0;
}

// The monitor a command names.
CServer& MonitorAt(CAppPrefs& prefs, const CCommandLine::CCommand& command)
{
    const std::size_t nCount = prefs.m_listServers.GetCount();
    if (command.m_nMonitor < 1 || command.m_nMonitor > nCount)
        throw CUsageError{"there is no monitor " + EscapeForLine(command.m_strMonitor) + " (there are " +
                          std::to_string(nCount) + ")"};
    auto it = prefs.m_listServers.begin();
    std::advance(it, static_cast<long>(command.m_nMonitor - 1));
    return **it;
}

void List(const CAppPrefs& prefs, std::FILE* pOut)
{
    if (prefs.m_listServers.IsEmpty()) {
        std::fprintf(pOut, "No monitors.\n");
        return;
    }
    std::fprintf(pOut, "%3s  %-24s %-10s %-20s %5s %5s %-7s %8s %8s %8s\n", "#", "Host", "Port", "Description",
                 "Every", "Alert", "Enabled", "Checks", "Failures", "Alerts");
    int n = 0;
    for (const auto& p : prefs.m_listServers) {
        const CServer& s = *p;
        // Texts from the data file, each kept on its row.
        std::fprintf(pOut, "%3d  %-24s %-10s %-20s %5s %5d %-7s %8d %8d %8d\n", ++n, EscapeForLine(s.m_strHost).c_str(),
                     EscapeForLine(CMonitorList::CellText(s, 1)).c_str(), EscapeForLine(s.m_strDescription).c_str(),
                     CMonitorList::CellText(s, 3).c_str(), s.m_nAlertAfter,
                     (s.m_dwFlags & SRV_ENABLED) ? "yes" : "no", s.m_nChecks, s.m_nFailures, s.m_nAlerts);
    }
}

void Add(CAppPrefs& prefs, const CCommandLine::CCommand& command)
{
    if (prefs.m_listServers.GetCount() >= CMonitorList::kMaxMonitors)
        throw CUsageError{"there are already " + std::to_string(CMonitorList::kMaxMonitors) + " monitors"};
    CServer* pServer = prefs.m_listServers.AddTail(std::make_unique<CServer>());
    command.m_page.Save(*pServer, prefs);
    if (!command.m_bDisabled)
        pServer->m_dwFlags |= SRV_ENABLED;
}

CCommandLine::CCommand ParseConnection(const std::vector<std::string>& args)
{
    static const char* const kTypes[] = {"permanent", "dialup", "pilot"};
    const auto* found = args.size() >= 2 ? std::find(std::begin(kTypes), std::end(kTypes), args[1]) : std::end(kTypes);
    if (found == std::end(kTypes))
        throw CUsageError{"connection needs permanent, dialup or pilot"};
    CCommandLine::CCommand command;
    command.m_kind = CCommandLine::CCommand::EKind::kConnection;
    command.m_nConnectionType = static_cast<std::int32_t>(found - std::begin(kTypes));
    if (command.m_nConnectionType != CONN_PILOT && args.size() > 2)
        throw CUsageError{"only the pilot connection takes a host"};
    if (args.size() > 2) {
        bool bDisabled = false;
        command.m_page = ParseMonitor(args, 2, false, bDisabled);
        command.m_bHost = true;
    }
    return command;
}

void Connection(CAppPrefs& prefs, const CCommandLine::CCommand& command)
{
    if (command.m_bHost) {
        CServer& pilot = prefs.m_globalServer;
        pilot.m_strHost = command.m_page.m_strHost;
        pilot.m_strPort = command.m_page.m_strPort;
        pilot.m_dwFlags = command.m_page.m_bPing ? (pilot.m_dwFlags | SRV_PING) : (pilot.m_dwFlags & ~SRV_PING);
    }
    if (command.m_nConnectionType == CONN_PILOT && prefs.IsPilotIncomplete())
        throw CUsageError{LoadString(kPilotIncomplete)};
    prefs.m_nConnectionType = command.m_nConnectionType;
}
}  // namespace

bool CCommandLine::IsCommand(const std::string& word)
{
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

std::optional<CCommandLine::CCommand> CCommandLine::Parse(const std::vector<std::string>& args,
                                                           std::string& strError)
{
    using EKind = CCommand::EKind;
    try {
        if (args.empty())
            throw CUsageError{"a command is needed"};
        const std::string& word = args[0];
        CCommand command;
        if (word == "list") {
            if (args.size() != 1)
                throw CUsageError{"list takes no arguments"};
            command.m_kind = EKind::kList;
        } else if (word == "add") {
            command.m_kind = EKind::kAdd;
            command.m_page = ParseMonitor(args, 1, true, command.m_bDisabled);
        } else if (word == "remove" || word == "enable" || word == "disable") {
            command.m_kind = word == "remove" ? EKind::kRemove : word == "enable" ? EKind::kEnable : EKind::kDisable;
            command.m_nMonitor = MonitorNumber(args);
            command.m_strMonitor = args[1];
        } else if (word == "monitoring") {
            if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
                throw CUsageError{"monitoring needs on or off"};
            command.m_kind = EKind::kMonitoring;
            command.m_bOn = args[1] == "on";
        } else if (word == "connection") {
            command = ParseConnection(args);
        } else if (word == "email") {
            command.m_kind = EKind::kEmail;  // its options are read against the settings
        } else {
            throw CUsageError{"unknown command " + Quoted(word)};
        }
        return command;
    } catch (const CUsageError& e) {
        strError = e.strMessage;
        return std::nullopt;
    }
}

int CCommandLine::Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pOut, std::FILE* pErr)
{
    using EKind = CCommand::EKind;
    const std::string word = args.empty() ? std::string() : EscapeForLine(args[0]);
    std::string strError;
    const std::optional<CCommand> command = Parse(args, strError);
    try {
        if (!command)
            throw CUsageError{strError};
        switch (command->m_kind) {
        case EKind::kList:
            List(prefs, pOut);
            return kOk;
        case EKind::kAdd:
            Add(prefs, *command);
            break;
        case EKind::kRemove:
            prefs.m_listServers.Detach(&MonitorAt(prefs, *command)).reset();
            break;
        case EKind::kEnable:
            MonitorAt(prefs, *command).m_dwFlags |= SRV_ENABLED;
            break;
        case EKind::kDisable:
            MonitorAt(prefs, *command).m_dwFlags &= ~SRV_ENABLED;
            break;
        case EKind::kMonitoring:
            prefs.m_dwOptions = command->m_bOn ? (prefs.m_dwOptions | OPT_MONITORING)
                                               : (prefs.m_dwOptions & ~OPT_MONITORING);
            break;
        case EKind::kConnection:
            Connection(prefs, *command);
            break;
        case EKind::kEmail: {
            bool bSave = false;
            const int nExit = CEmailCommand::Execute(args, prefs, stdin, pOut, pErr, bSave);
            if (!bSave)
                return nExit;
            break;
        }
        }
    } catch (const CUsageError& e) {
        std::fprintf(pErr, "kestrelon %s: %s\n", word.c_str(), e.strMessage.c_str());
        return kUsageError;
    }
    prefs.m_bModified = 1;
    return prefs.SaveDataFile() ? kOk : kFileError;
}

void CCommandLine::PrintUsage(std::FILE* f)
{
    std::fprintf(f,
                 "Editing the monitors (while Kestrelon is not running):\n"
                 "  kestrelon list\n"
                 "  kestrelon add HOST (--port PORT | --ping) [--description TEXT] [--every MINUTES]\n"
                 "                [--alert-after N] [--rtt-timeout MS] [--disabled]\n"
                 "  kestrelon remove N | enable N | disable N\n"
                 "  kestrelon monitoring on|off\n"
                 "  kestrelon connection permanent|dialup|pilot [HOST (--port PORT | --ping)]\n"
                 "Monitors are numbered from 1 as 'list' shows them. Bad input ends with exit\n"
                 "code 2, a data file that cannot be read or written with 1.\n"
                 "\n");
    CEmailCommand::PrintUsage(f);
}
