// SPDX-License-Identifier: GPL-3.0-or-later
// One test message with AUTH LOGIN to a local mail server, handshake included: over
// STARTTLS, against the same message over plain SMTP to the same kind of server in the
// same run; TLS from the first byte for comparison. Run it as root through
// tests/net/run-in-netns.sh. The certificate authority is the tests' own, made at start,
// in a folder of hashed names as a system's store is. Two kinds of server:
// - the tests' real server (aiosmtpd on the system's Python, asyncio with its TLS
//   protocol written in Python), which spends about 0.15 ms on each command;
// - a server on blocking sockets (bench/support/blocking-smtp-server.py), the same
//   dialogue on the same Python with TLS in the ssl module's C library throughout: a
//   plain message takes well under a millisecond, so its ratios are large, and the
//   difference of the two times is what TLS itself costs a message.
// For each kind:
// - MessageOverTlsAgainstPlain: the dialogues share one mail context, as the program's
//   alerts do, so after the first message each secure one resumes the server's session
//   (the share that did is reported from what the server saw).
// - FirstMessage: each message the first of a program (a mail context of its own), so
//   every secure one reads the certificate store and makes a full handshake. It runs
//   after the steady one: run first, it slowed the plain messages of the steady figure in
//   runs here.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alerts/Smtp.h"
#include "alerts/SmtpContext.h"
#include "net/RealSmtpServer.h"
#include "net/TestCertificates.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"

namespace {
// Plain, STARTTLS and TLS-on-connect servers of one kind.
struct CServers {
    CServers(const CTestCertificates& certificates, const std::string& script)
        : tlsStartTls{"starttls", certificates.Path("server.pem"), certificates.Path("server.key")},
          tlsFirstByte{"tls", certificates.Path("server.pem"), certificates.Path("server.key")},
          plain(true, nullptr, CRealSmtpServer::kPassword, 0, script),
          startTls(true, &tlsStartTls, CRealSmtpServer::kPassword, 0, script),
          tls(true, &tlsFirstByte, CRealSmtpServer::kPassword, 0, script)
    {
        if (plain.Port() == 0 || startTls.Port() == 0 || tls.Port() == 0)
            std::abort();
    }
    CRealSmtpServer::CTls tlsStartTls;
    CRealSmtpServer::CTls tlsFirstByte;
    CRealSmtpServer plain;
    CRealSmtpServer startTls;
    CRealSmtpServer tls;
};

// The servers and the program's side, made once for all benchmarks.
class CMailBench {
public:
    CMailBench()
    {
        if (!m_certificates.IsMade())
            std::abort();
        m_certificates.UseHashedFolder(true);  // the store as most systems have it
    }

    // Sends one message through context and runs the loop until the dialogue has ended.
    bool SendOne(CSmtpContext& context, const CRealSmtpServer& server, EEmailSecurity eSecurity)
    {
        m_strLastLog.clear();
        context.m_fnLog = [this](const std::string& line) { m_strLastLog = line; };
        CSMTP::SendMail(context, nullptr, server.Server("localhost"), "alerts@kestrelon.test", "ops@kestrelon.test",
                        "Kestrelon - 192.0.2.7:25 - KO @ 12:00:00",
                        "Status notification message\r\nKestrelon monitoring software\r\n", true,
                        CRealSmtpServer::kUser, CRealSmtpServer::kPassword, eSecurity);
        while (context.RunningCount() != 0)
            m_loop.RunOnce(true);
        context.m_fnLog = nullptr;
        return m_strLastLog == "E-mail sent.";
    }

    std::string m_strLastLog;  // of the last message sent
    CTestCertificates m_certificates;
    CServers m_aiosmtpd{m_certificates, {}};
    CServers m_blocking{m_certificates,
                        (std::filesystem::path(__FILE__).parent_path() / "support/blocking-smtp-server.py").string()};
    CEventLoop m_loop;
    CNameResolver m_resolver{m_loop};
    CSmtpContext m_smtp{m_loop, m_resolver};
};

CMailBench& Bench()
{
    static CMailBench bench;
    return bench;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The number the server's next message will have.
std::size_t NextMessage(const CRealSmtpServer& server)
{
    std::size_t n = 1;
    while (server.HasMessages(n))
        ++n;
    return n;
}

// The share of the server's messages from number nFirst on that came in a resumed session.
double ResumedShare(const CRealSmtpServer& server, std::size_t nFirst)
{
    std::size_t nResumed = 0, nAll = 0;
    for (std::size_t n = nFirst; server.HasMessages(n); ++n, ++nAll)
        nResumed += server.Message(n).find("\ntls: resumed\n") != std::string::npos ? 1 : 0;
    return nAll != 0 ? static_cast<double>(nResumed) / static_cast<double>(nAll) : 0.0;
}

// Milliseconds of CPU the process has used (pid 0: this one, with its threads).
double CpuMs(pid_t pid)
{
    if (pid == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double nTicks = 0;
    for (int n = 1; n <= 15 && in >> field; ++n) {
        if (n >= 14)  // user and system time, in clock ticks
            nTicks += std::stod(field);
    }
    return nTicks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What is measured of one kind: wall time of each message, and the CPU our side and the
// server spent on them.
struct CKind {
    const char* pszName;
    const CRealSmtpServer& server;
    EEmailSecurity eSecurity;
    std::vector<double> wallMs = {};
    double nClientCpuMs = 0;
    double nServerCpuMs = 0;

    // Sends one message, through a fresh mail context when pContext is null.
    bool SendOne(CSmtpContext* pContext)
    {
        const double nClientCpu = CpuMs(0);
        const double nServerCpu = CpuMs(server.Pid());
        const auto start = std::chrono::steady_clock::now();
        bool bOk;
        if (pContext) {
            bOk = Bench().SendOne(*pContext, server, eSecurity);
        } else {
            CSmtpContext fresh(Bench().m_loop, Bench().m_resolver);
            bOk = Bench().SendOne(fresh, server, eSecurity);
        }
        wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        nClientCpuMs += CpuMs(0) - nClientCpu;
        nServerCpuMs += CpuMs(server.Pid()) - nServerCpu;
        return bOk;
    }
};

// The three kinds one after the other in each iteration, so a machine whose load
// changes during the run weighs on all three alike. The counters: the median time of
// each kind and its ratio to plain SMTP, the CPU per message of our side (exact) and of
// the server (in clock ticks, summed over the run), and the share of secure messages
// that resumed a session.
void MeasureKinds(benchmark::State& state, CSmtpContext* pContext, const CServers& servers)
{
    CKind kinds[] = {{"plain", servers.plain, EEmailSecurity::kNone},
                     {"starttls", servers.startTls, EEmailSecurity::kStartTls},
                     {"tls", servers.tls, EEmailSecurity::kTls}};
    const std::size_t nFirstStartTls = NextMessage(servers.startTls);
    const std::size_t nFirstTls = NextMessage(servers.tls);
    for (auto _ : state) {
        for (CKind& kind : kinds) {
            if (!kind.SendOne(pContext)) {
                state.SkipWithError((std::string("a message was not sent (") + kind.pszName + "): " + Bench().m_strLastLog).c_str());
                return;
            }
        }
    }
    const double nPlain = Median(kinds[0].wallMs);
    for (const CKind& kind : kinds) {
        const std::string name = kind.pszName;
        const double nMessages = static_cast<double>(kind.wallMs.size());
        state.counters[name + "_ms"] = Median(kind.wallMs);
        if (&kind != &kinds[0])
            state.counters[name + "_ratio"] = nPlain > 0 ? Median(kind.wallMs) / nPlain : 0;
        state.counters[name + "_client_cpu_ms"] = kind.nClientCpuMs / nMessages;
        state.counters[name + "_server_cpu_ms"] = kind.nServerCpuMs / nMessages;
    }
    state.counters["starttls_resumed"] = ResumedShare(servers.startTls, nFirstStartTls);
    state.counters["tls_resumed"] = ResumedShare(servers.tls, nFirstTls);
}

void MeasureSteady(benchmark::State& state, const CServers& servers)
{
    // A first message of each secure kind, so that every measured one may resume.
    Bench().SendOne(Bench().m_smtp, servers.startTls, EEmailSecurity::kStartTls);
    Bench().SendOne(Bench().m_smtp, servers.tls, EEmailSecurity::kTls);
    MeasureKinds(state, &Bench().m_smtp, servers);
}

void BM_MessageOverTlsAgainstPlain(benchmark::State& state)
{
    MeasureSteady(state, Bench().m_aiosmtpd);
}

void BM_FirstMessage(benchmark::State& state)
{
    MeasureKinds(state, nullptr, Bench().m_aiosmtpd);
}

void BM_BlockingServer_MessageOverTlsAgainstPlain(benchmark::State& state)
{
    MeasureSteady(state, Bench().m_blocking);
}

void BM_BlockingServer_FirstMessage(benchmark::State& state)
{
    MeasureKinds(state, nullptr, Bench().m_blocking);
}
}  // namespace

BENCHMARK(BM_MessageOverTlsAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FirstMessage)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_BlockingServer_MessageOverTlsAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_BlockingServer_FirstMessage)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_MAIN();
