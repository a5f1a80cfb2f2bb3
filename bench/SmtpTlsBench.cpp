// SPDX-License-Identifier: GPL-3.0-or-later
// One test message with AUTH LOGIN to the local real mail server (the tests' server on
// the system's Python), handshake included: over STARTTLS, against the same message
// over plain SMTP to the same kind of server in the same run; TLS from the first byte
// for comparison. The certificate authority is the tests' own, made at start; the
// dialogues share one mail context, as the program's alerts do, so the certificate
// store is read once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "alerts/Smtp.h"
#include "alerts/SmtpContext.h"
#include "net/RealSmtpServer.h"
#include "net/TestCertificates.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"

namespace {
// The servers and the program's side, made once for all benchmarks.
class CMailBench {
public:
    CMailBench()
        : m_tlsStartTls{"starttls", m_certificates.Path("server.pem"), m_certificates.Path("server.key")},
          m_tlsFirstByte{"tls", m_certificates.Path("server.pem"), m_certificates.Path("server.key")},
          m_plain(true),
          m_startTls(true, &m_tlsStartTls),
          m_tls(true, &m_tlsFirstByte)
    {
        if (!m_certificates.IsMade() || m_plain.Port() == 0 || m_startTls.Port() == 0 || m_tls.Port() == 0)
            std::abort();
        m_smtp.m_fnLog = [this](const std::string& line) { m_bFailed = line != "E-mail sent."; };
    }

    // Sends one message and runs the loop until the dialogue has ended.
    bool SendOne(const CRealSmtpServer& server, EEmailSecurity eSecurity)
    {
        m_bFailed = false;
        CSMTP::SendMail(m_smtp, nullptr, server.Server("localhost"), "alerts@kestrelon.test", "ops@kestrelon.test",
                        "Kestrelon - 192.0.2.7:25 - KO @ 12:00:00",
                        "Status notification message\r\nKestrelon monitoring software\r\n", true,
                        CRealSmtpServer::kUser, CRealSmtpServer::kPassword, eSecurity);
        while (m_smtp.RunningCount() != 0)
            m_loop.RunOnce(true);
        return !m_bFailed;
    }

    CTestCertificates m_certificates;
    CRealSmtpServer::CTls m_tlsStartTls;
    CRealSmtpServer::CTls m_tlsFirstByte;
    CRealSmtpServer m_plain;
    CRealSmtpServer m_startTls;
    CRealSmtpServer m_tls;
    CEventLoop m_loop;
    CNameResolver m_resolver{m_loop};
    CSmtpContext m_smtp{m_loop, m_resolver};
    bool m_bFailed = false;
};

CMailBench& Bench()
{
    static CMailBench bench;
    return bench;
}

void Run(benchmark::State& state, const CRealSmtpServer& server, EEmailSecurity eSecurity)
{
    for (auto _ : state) {
        if (!Bench().SendOne(server, eSecurity)) {
            state.SkipWithError("the message was not sent");
            break;
        }
    }
}

void BM_MessagePlainBaseline(benchmark::State& state)
{
    Run(state, Bench().m_plain, EEmailSecurity::kNone);
}

void BM_MessageStartTls(benchmark::State& state)
{
    Run(state, Bench().m_startTls, EEmailSecurity::kStartTls);
}

void BM_MessageTlsFromTheStart(benchmark::State& state)
{
    Run(state, Bench().m_tls, EEmailSecurity::kTls);
}
}  // namespace

BENCHMARK(BM_MessagePlainBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MessageStartTls)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MessageTlsFromTheStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
