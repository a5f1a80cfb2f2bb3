// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

// The program (KESTRELON_BINARY) run as a child process for a fresh user of its own.
class ProgramTest : public ::testing::Test {
protected:
    struct CResult {
        int nExit;
        std::string out;
        std::string err;
    };
    // input: what the program reads from standard input.
    CResult Run(std::vector<std::string> args, const std::string& input = "")
    {
        args.insert(args.begin(), KESTRELON_BINARY);
        if (!input.empty())
            args.insert(args.begin(), {"/bin/sh", "-c", "printf '%s' \"$0\" | \"$@\"", input});
        CChildProcess program(args, {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.Path() + "/config",
                                     "XDG_DATA_HOME=" + m_home.Path() + "/data",
                                     "XDG_RUNTIME_DIR=" + m_home.Path() + "/run", "LC_ALL=C"});
        const int nExit = program.Wait(20000);
        return {nExit, program.Out(), program.Err()};
    }
    CTempDir m_home;
};
