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
// Python with its aiosmtpd): AUTH LOGIN on 127.0.0.1, plain, after STARTTLS (which it
// then requires), or in TLS from the start; each accepted message written to a file.
class CRealSmtpServer {
public:
    static constexpr const char* kUser = "alert-user";
    static constexpr const char* kPassword = "s3cret pass";

    struct CTls {
        std::string strMode;  // "starttls" or "tls"
        std::string strCert;
        std::string strKey;
    };

    // script: another server that takes the same arguments and writes the same files.
    explicit CRealSmtpServer(bool bAuthRequired, const CTls* pTls = nullptr, const std::string& password = kPassword,
                             int nPort = 0, std::string script = {})
        : m_strPassword(password)
    {
        if (script.empty())
            script = (std::filesystem::path(__FILE__).parent_path() / "smtp-server.py").string();
        std::vector<std::string> args{"/usr/bin/python3", script, m_dir.Path(), kUser, password};
        if (bAuthRequired)
            args.push_back("--auth-required");
        if (pTls)
            args.insert(args.end(), {"--tls", pTls->strMode, "--cert", pTls->strCert, "--key", pTls->strKey});
        if (nPort != 0)
            args.insert(args.end(), {"--port", std::to_string(nPort)});
        m_pProcess = std::make_unique<CChildProcess>(args, std::vector<std::string>{});
        if (m_pProcess->WaitForLines(1, 10000))
            m_nPort = std::stoi(m_pProcess->Out());
    }

    // 0 when the server did not start.
    int Port() const { return m_nPort; }
    std::string Server(const std::string& host = "127.0.0.1") const { return host + ":" + std::to_string(m_nPort); }
    // E-mail settings that send through this server with AUTH LOGIN.
    void Configure(CEmail& email, const std::string& from, const std::string& to) const
    {
        email.m_strServer = Server();
        email.m_strFrom = from;
        email.m_strTo = to;
        email.m_dwFlags = EMAIL_AUTH;
        email.m_strUser = kUser;
        email.m_strPassword = m_strPassword;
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
    pid_t Pid() const { return m_pProcess->Pid(); }
    // The command lines received, in order, over all connections.
    std::vector<std::string> Commands() const
    {
        std::ifstream in(m_dir.Path() + "/commands.txt", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string MessagePath(std::size_t n) const { return m_dir.Path() + "/" + std::to_string(n) + ".txt"; }

    std::string m_strPassword;
    CTempDir m_dir;
    std::unique_ptr<CChildProcess> m_pProcess;
    int m_nPort = 0;
};
