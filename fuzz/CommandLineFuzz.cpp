// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's commands, parsed and checked without touching any file: the
// arguments (split at NUL bytes) either make a command that passes every rule of the
// Server page, with a host that names something and holds no control character, or
// give a message that stays on its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/LineText.h"
#include "ui/MonitorList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() <= 16; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    std::string strError;
    const auto command = CCommandLine::Parse(args, strError);
    using EKind = CCommandLine::CCommand::EKind;
    if (!command) {
        // Only the host message has line breaks of its own.
        for (char c : strError) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && c != '\n') || b == 0x7F)
                std::abort();
        }
        return 0;
    }
    if (command->m_kind == EKind::kAdd || (command->m_kind == EKind::kConnection && command->m_bHost)) {
        const std::string& host = command->m_page.m_strHost;
        if (host.find_first_not_of(" \t") == std::string::npos || HasControlCharacter(host) ||
            command->m_page.Validate())
            std::abort();
    }
    if (command->m_kind == EKind::kRemove || command->m_kind == EKind::kEnable ||
        command->m_kind == EKind::kDisable) {
        // A number is taken only from digits, and only up to the most monitors a list holds.
        const std::string& text = command->m_strMonitor;
        if (command->m_nMonitor > CMonitorList::kMaxMonitors ||
            (command->m_nMonitor != 0 && (text.find_first_not_of("0123456789") != std::string::npos ||
                                          std::stoul(text) != command->m_nMonitor)))
            std::abort();
    }
    return 0;
}
