// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Version.h"

namespace {
// Appended to a config home, so "$HOME/.config" gives "$HOME/.config/autostart/Kestrelon.desktop".
constexpr const char* kEntryName = "/autostart/Kestrelon.desktop";

// Desktop entry values escape backslashes and line breaks.
std::string EscapeValue(const std::string& text)
{
    // Only backslash and newline are escaped: a backslash becomes two, and a line break becomes a
    // backslash followed by n.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Exec arguments are quoted when they hold anything special.
std::string QuoteExec(const std::string& path)
{
    // A path with none of these characters is written bare; any one of them puts the whole path in
    // double quotes.
    if (path.find_first_of(" \t\"'\\$`%") == std::string::npos)
        return path;
    std::string out = "\"";
    for (char c : path) {
        // Inside the quotes these four characters get two backslashes, which desktop-entry string
        // unescaping turns into the single backslash that Exec quoting needs; "%" is doubled so it
        // is not read as a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

int RemoveFile(const std::string& path)
{
    // A file that is already missing counts as removed; any other failure returns its errno.
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}
}  // namespace

CAutostart::CAutostart(std::string strConfigHome) : m_strEntry(std::move(strConfigHome) + kEntryName) {}

bool CAutostart::IsOn() const
{
    struct stat st;
    // Anything stat can reach at that path counts as on.
    return stat(m_strEntry.c_str(), &st) == 0;
}

int CAutostart::RunAtStartup(bool bOn, const std::string& strProgram) const
{
    if (!bOn)
        return RemoveFile(m_strEntry);
    // An existing entry is left as it is, even if it names another program.
    if (IsOn())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_strEntry).parent_path(), ec);
    if (ec)
        return ec.value();
    std::ofstream out(m_strEntry, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << kestrelon::version::kAppName << "\n"
        << "Comment=" << EscapeValue(kestrelon::version::kFileDescription) << "\n"
        << "Exec=" << QuoteExec(strProgram) << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.close();
    // Write errors surface once the stream is closed; EIO is returned when errno holds no code.
    return out ? 0 : (errno != 0 ? errno : EIO);
}

int CAutostart::RemoveForAllUsers(const std::vector<std::string>& otherConfigHomes) const
{
    // Only a failure on this user's own entry is returned; failures for other accounts are
    // ignored.
    const int nError = RemoveFile(m_strEntry);
    if (nError != 0)
        return nError;
    for (const std::string& home : otherConfigHomes)
        RemoveFile(home + kEntryName);
    return 0;
}

std::vector<std::string> CAutostart::OtherAccountConfigHomes(const std::string& strPasswdFile)
{
    std::vector<std::string> homes;
    std::ifstream in(strPasswdFile);
    std::string line;
    const uid_t self = getuid();
    while (std::getline(in, line)) {
        // name:password:uid:gid:gecos:home:shell
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, ':');)
            fields.push_back(field);
        // Lines with fewer than six fields, or whose home is empty or not absolute, are skipped.
        if (fields.size() < 6 || fields[5].empty() || fields[5][0] != '/')
            continue;
        char* end = nullptr;
        const unsigned long uid = std::strtoul(fields[2].c_str(), &end, 10);
        // Also skipped: a uid field with no leading digits, uids below 1000, 65534, and the
        // caller's own uid.
        if (end == fields[2].c_str() || uid < 1000 || uid == 65534 || uid == self)
            continue;
        // Each kept account yields "<home>/.config", without reading that account's environment.
        homes.push_back(fields[5] + "/.config");
    }
    return homes;
}
