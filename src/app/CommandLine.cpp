// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>

#include "app/EmailCommand.h"
#include "engine/Server.h"
#include "platform/MessageFormat.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"
#include "ui/MonitorList.h"
#include "ui/ServerPage.h"

namespace {
// The string-table id of the message shown when the pilot connection is chosen but its settings
// are incomplete; LoadString turns the id into text.
constexpr unsigned kPilotIncomplete = 1182;
// The command words IsCommand recognises; each one has its own branch in Execute.
const char* const kCommands[] = {"list",    "add",        "remove",     "enable",
                                 "disable", "monitoring", "connection", "email"};

using CUsageError = CCommandLine::CUsageError;

// The options of a monitor on the command line: HOST (--port PORT | --ping) and, for
// add, the other fields of the Server page.
CServerPage ParseMonitor(const std::vector<std::string>& args, std::size_t nFirst, bool bAllowFields,
                         bool& bDisabled)
{
    // The host must be present and must not start with "--", so "add --ping" fails here instead of
    // taking --ping as the host; rfind at position 0 is a prefix test.
    if (nFirst >= args.size() || args[nFirst].rfind("--", 0) == 0)
        throw CUsageError{"a host is needed"};
    CServerPage page;
    page.m_strHost = args[nFirst];
    bool bPort = false;
    for (std::size_t i = nFirst + 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Takes the argument after the option and moves i past it, so the loop's own ++i goes on
        // with the next option; at the end of args it throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw CUsageError{option + " needs a value"};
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
            // Reported to the caller through bDisabled, not stored in the page.
            bDisabled = true;
        } else {
            throw CUsageError{"unknown option '" + option + "'"};
        }
    }
    // Exactly one of the two is required: "--port 80 --ping" makes both true and giving neither
    // leaves both false, and either way they compare equal. A repeated --port keeps its last
    // value.
    if (page.m_bPing == bPort)
        throw CUsageError{"give either --port PORT or --ping"};
    // The Server page's own checks supply the message, so the command line rejects the same values
    // with the same text as the property sheet.
    if (auto error = page.Validate())
        throw CUsageError{error->strMessage};
    return page;
}

// A monitor by its number in the list (from 1).
CServer& MonitorAt(CAppPrefs& prefs, const std::vector<std::string>& args)
{
    // Exactly one argument, the number as list prints it.
    if (args.size() != 2)
        throw CUsageError{args[0] + " needs the number of a monitor"};
    char* end = nullptr;
    const unsigned long n = std::strtoul(args[1].c_str(), &end, 10);
    const std::size_t nCount = prefs.m_listServers.GetCount();
    // strtoul stops at the first non-digit, so "3x" leaves end on 'x' and fails; "0" fails the
    // lower bound and "-1" wraps to a huge value that fails the upper one. With 4 monitors, "4" is
    // accepted and "5" is not.
    if (args[1].empty() || *end != '\0' || n < 1 || n > nCount)
        throw CUsageError{"there is no monitor " + args[1] + " (there are " + std::to_string(nCount) + ")"};
    auto it = prefs.m_listServers.begin();
    // n is at least 1 here, so n - 1 is the zero-based position, reached by walking the list from
    // its start.
    std::advance(it, static_cast<long>(n - 1));
    return **it;
}

void List(const CAppPrefs& prefs, std::FILE* pOut)
{
    // An empty list prints one line instead of a header with no rows.
    if (prefs.m_listServers.IsEmpty()) {
        std::fprintf(pOut, "No monitors.\n");
        return;
    }
    // The header widths match the row format below; the cell texts of the monitor list's columns 1
    // and 3 fill the Port and Every columns.
    std::fprintf(pOut, "%3s  %-24s %-10s %-20s %5s %5s %-7s %8s %8s %8s\n", "#", "Host", "Port", "Description",
                 "Every", "Alert", "Enabled", "Checks", "Failures", "Alerts");
    int n = 0;
    for (const auto& p : prefs.m_listServers) {
        const CServer& s = *p;
        std::fprintf(pOut, "%3d  %-24s %-10s %-20s %5s %5d %-7s %8d %8d %8d\n", ++n, s.m_strHost.c_str(),
                     CMonitorList::CellText(s, 1).c_str(), s.m_strDescription.c_str(),
                     CMonitorList::CellText(s, 3).c_str(), s.m_nAlertAfter,
                     (s.m_dwFlags & SRV_ENABLED) ? "yes" : "no", s.m_nChecks, s.m_nFailures, s.m_nAlerts);
    }
}

void Add(CAppPrefs& prefs, const std::vector<std::string>& args)
{
    bool bDisabled = false;
    // Parsed and validated before the count check, so bad options are reported even when the list
    // is full.
    const CServerPage page = ParseMonitor(args, 1, true, bDisabled);
    if (prefs.m_listServers.GetCount() >= CMonitorList::kMaxMonitors)
        throw CUsageError{"there are already " + std::to_string(CMonitorList::kMaxMonitors) + " monitors"};
    // Appended before Save fills it in, so a new monitor is always numbered after the existing
    // ones.
    CServer* pServer = prefs.m_listServers.AddTail(std::make_unique<CServer>());
    page.Save(*pServer, prefs);
    // Applied after Save: the new monitor is enabled unless --disabled was given.
    if (!bDisabled)
        pServer->m_dwFlags |= SRV_ENABLED;
}

void Connection(CAppPrefs& prefs, const std::vector<std::string>& args)
{
    static const char* const kTypes[] = {"permanent", "dialup", "pilot"};
    // With no type word the result is the end, which leads to the same error as an unknown word.
    const auto* found = args.size() >= 2 ? std::find(std::begin(kTypes), std::end(kTypes), args[1]) : std::end(kTypes);
    if (found == std::end(kTypes))
        throw CUsageError{"connection needs permanent, dialup or pilot"};
    // The index in kTypes is stored as the connection type, so the order of kTypes must match the
    // connection type values.
    const auto nType = static_cast<std::int32_t>(found - std::begin(kTypes));
    if (nType != CONN_PILOT && args.size() > 2)
        throw CUsageError{"only the pilot connection takes a host"};
    // Only the host, the port and the ping flag of the global server change; the other fields of
    // the parsed page are dropped.
    if (args.size() > 2) {
        bool bDisabled = false;
        const CServerPage page = ParseMonitor(args, 2, false, bDisabled);
        CServer& pilot = prefs.m_globalServer;
        pilot.m_strHost = page.m_strHost;
        pilot.m_strPort = page.m_strPort;
        // --ping sets SRV_PING and --port clears it; the other flags stay as they were.
        pilot.m_dwFlags = page.m_bPing ? (pilot.m_dwFlags | SRV_PING) : (pilot.m_dwFlags & ~SRV_PING);
    }
    // Checked after a host given here was applied, so "connection pilot HOST --ping" can complete
    // the pilot settings in one call. The throw comes before Execute saves, so the data file stays
    // unchanged.
    if (nType == CONN_PILOT && prefs.IsPilotIncomplete())
        throw CUsageError{LoadString(kPilotIncomplete)};
    prefs.m_nConnectionType = nType;
}
}  // namespace

bool CCommandLine::IsCommand(const std::string& word)
{
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

int CCommandLine::Execute(const std::vector<std::string>& args, CAppPrefs& prefs, std::FILE* pOut, std::FILE* pErr)
{
    try {
        const std::string& command = args.at(0);
        if (command == "list") {
            // list returns before the save below, so reading the monitors never rewrites the data
            // file.
            if (args.size() != 1)
                throw CUsageError{"list takes no arguments"};
            List(prefs, pOut);
            return kOk;
        }
        if (command == "email") {
            bool bSave = false;
            // Show and test leave bSave false and return their own exit code without saving; only
            // set falls through to the save. A usage error thrown by the e-mail command is caught
            // below like any other.
            const int nExit = CEmailCommand::Execute(args, prefs, stdin, pOut, pErr, bSave);
            if (!bSave)
                return nExit;
        } else if (command == "add") {
            Add(prefs, args);
        } else if (command == "remove") {
            CServer& s = MonitorAt(prefs, args);
            // Detach hands back ownership of the monitor and reset destroys it at once, so s must
            // not be used after this line.
            prefs.m_listServers.Detach(&s).reset();
        } else if (command == "enable" || command == "disable") {
            CServer& s = MonitorAt(prefs, args);
            s.m_dwFlags = command == "enable" ? (s.m_dwFlags | SRV_ENABLED) : (s.m_dwFlags & ~SRV_ENABLED);
        } else if (command == "monitoring") {
            if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
                throw CUsageError{"monitoring needs on or off"};
            prefs.m_dwOptions = args[1] == "on" ? (prefs.m_dwOptions | OPT_MONITORING)
                                                : (prefs.m_dwOptions & ~OPT_MONITORING);
        } else if (command == "connection") {
            Connection(prefs, args);
        } else {
            throw CUsageError{"unknown command '" + command + "'"};
        }
    } catch (const CUsageError& e) {
        // Every usage error is printed after the program name with the command word, as in
        // "remove: there is no monitor 9 (there are 3)", and nothing is saved.
        std::fprintf(pErr, "kestrelon %s: %s\n", args.at(0).c_str(), e.strMessage.c_str());
        return kUsageError;
    }
    // Reached only after a successful change; a failed write gives exit code 1.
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
    // The e-mail commands' usage follows the monitors' usage on the same stream.
    CEmailCommand::PrintUsage(f);
}
