// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Version.h"
#include "app/HeadlessApp.h"

namespace {
void PrintUsage(std::FILE* f)
{
    std::fprintf(f,
                 "Usage: kestrelon [--headless] [--verbose] [--recover] [/UserDataFolder:FOLDER]\n"
                 "                 [/UserDataFilePath:FILE]\n"
                 "\n"
                 "Monitors Internet services: checks each monitor on its interval and alerts\n"
                 "after the number of failures in a row that it names.\n"
                 "\n"
                 "  --headless   run without a window; log lines go to standard output\n"
                 "  --verbose    also print the transient \"Checking\" lines\n"
                 "  --recover    answer OK when the data file cannot be read: the damaged\n"
                 "               file is set aside, and the backup of this version or the\n"
                 "               defaults are used (without it the program exits with code 1)\n"
                 "  /UserDataFolder:FOLDER    keep the data file in FOLDER; <APPLICATION> is\n"
                 "                            the program's folder\n"
                 "  /UserDataFilePath:FILE    use FILE as the data file (it must exist)\n"
                 "  --help       show this text\n"
                 "  --version    show the version\n");
}
bool IsDataLocationSwitch(const char* arg)
{
    for (const char* name : {"/UserDataFolder:", "/UserDataFilePath:"}) {
        if (strncasecmp(arg, name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    CHeadlessApp::COptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %s\n", kestrelon::version::kAppName, kestrelon::version::kVersionText);
            return 0;
        }
        // The switches are looked up in the whole line, the way they were given.
        if (i > 1)
            options.strCommandLine += ' ';
        options.strCommandLine += arg;
        if (std::strcmp(arg, "--verbose") == 0) {
            options.bVerbose = true;
        } else if (std::strcmp(arg, "--recover") == 0) {
            options.bRecover = true;
        } else if (IsDataLocationSwitch(arg)) {
            // Read by the settings at start-up.
        } else if (std::strcmp(arg, "--headless") == 0) {
            // The only mode so far; the window comes with the desktop build.
        } else {
            std::fprintf(stderr, "kestrelon: unknown option '%s'\n\n", arg);
            PrintUsage(stderr);
            return 2;
        }
    }
    CHeadlessApp app(options, stdout, stderr);
    return app.Run();
}
