// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "alerts/Email.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

// The real SMTP server of the tests (smtp-server.py beside this file, on the system's
// Python with its aiosmtpd): AUTH LOGIN without TLS on 127.0.0.1, each accepted
// message written to a file.
class CRealSmtpServer {
public:
    static constexpr const char* kUser = "alert-user";
    static constexpr const char* kPassword = "s3cret pass";

    explicit CRealSmtpServer(bool bAuthRequired)
    {
        const std::string script = (std::filesystem::path(__FILE__).parent_path() / "smtp-server.py").string();
        std::vector<std::string> args{"/usr/bin/python3", script, m_dir.Path(), kUser, kPassword};
        if (bAuthRequired)
            args.push_back("--auth-required");
        m_pProcess = std::make_unique<CChildProcess>(args, std::vector<std::string>{});
        if (m_pProcess->WaitForLines(1, 10000))
            m_nPort = std::stoi(m_pProcess->Out());
    }

    // 0 when the server did not start.
    int Port() const { return m_nPort; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // E-mail settings that send through this server with AUTH LOGIN.
    void Configure(CEmail& email, const std::string& from, const std::string& to) const
    {
        email.m_strServer = Server();
        email.m_strFrom = from;
        email.m_strTo = to;
        email.m_dwFlags = EMAIL_AUTH;
        email.m_strUser = kUser;
        email.m_strPassword = kPassword;
    }
    bool HasMessages(std::size_t n) const
    {
        struct stat st {};
        return stat(MessagePath(n).c_str(), &st) == 0;
    }
    // The n-th message (from 1): "auth: <login or ->", "from: ...", one "to: ..." per
    // recipient, an empty line, then the message as received.
    std::string Message(std::size_t n) const
    {
        std::ifstream in(MessagePath(n), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    const std::string& Errors() const { return m_pProcess->Err(); }

private:
    std::string MessagePath(std::size_t n) const { return m_dir.Path() + "/" + std::to_string(n) + ".txt"; }

    CTempDir m_dir;
    std::unique_ptr<CChildProcess> m_pProcess;
    int m_nPort = 0;
};
