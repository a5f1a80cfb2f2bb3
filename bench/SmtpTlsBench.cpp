// SPDX-License-Identifier: GPL-3.0-or-later
// One test message with AUTH LOGIN to the local real mail server (the tests' server on
// the system's Python), handshake included: over STARTTLS, against the same message
// over plain SMTP to the same kind of server in the same run; TLS from the first byte
// for comparison. Run it as root through tests/net/run-in-netns.sh. The certificate authority is the tests' own, made at start; the
// dialogues share one mail context, as the program's alerts do, so the certificate
// store is read once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// Milliseconds of one message.
double TimeOne(const CRealSmtpServer& server, EEmailSecurity eSecurity, bool& bOk)
{
    const auto start = std::chrono::steady_clock::now();
    bOk = Bench().SendOne(server, eSecurity) && bOk;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The three kinds one after the other in each iteration, so a machine whose load
// changes during the run weighs on all three alike; the counters are the medians of
// the iterations and the ratios to plain SMTP.
void BM_MessageOverTlsAgainstPlain(benchmark::State& state)
{
    std::vector<double> plain, startTls, tls;
    bool bOk = true;
    for (auto _ : state) {
        plain.push_back(TimeOne(Bench().m_plain, EEmailSecurity::kNone, bOk));
        startTls.push_back(TimeOne(Bench().m_startTls, EEmailSecurity::kStartTls, bOk));
        tls.push_back(TimeOne(Bench().m_tls, EEmailSecurity::kTls, bOk));
        if (!bOk) {
            state.SkipWithError("a message was not sent");
            break;
        }
    }
    const double nPlain = Median(plain);
    state.counters["plain_ms"] = nPlain;
    state.counters["starttls_ms"] = Median(startTls);
    state.counters["tls_ms"] = Median(tls);
    state.counters["starttls_ratio"] = nPlain > 0 ? Median(startTls) / nPlain : 0;
    state.counters["tls_ratio"] = nPlain > 0 ? Median(tls) / nPlain : 0;
}
}  // namespace

BENCHMARK(BM_MessageOverTlsAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_MAIN();
