// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "engine/TickleHost.h"
#include "platform/IcmpEcho.h"
#include "platform/SocketErrors.h"
#include "support/FakeProbeDriver.h"
#include "support/ManualClock.h"

using ::testing::ElementsAre;

namespace {
TEST(SocketErrorsTest, FormatErrorUsesSocketThenSystemTexts)
{
    // Starts non-empty, so the check below shows that code 0 clears the text as well as making
    // FormatError return false.
    std::string text = "x";
    EXPECT_FALSE(CZAsyncSocket::FormatError(0, text));
    EXPECT_EQ(text, "");
    struct Case {
        int nCode;
        const char* text;
    };
    for (const Case& c : {Case{10061, "Connection refused"}, Case{11001, "Host not found"},
                          Case{10004, "The connection with the server was terminated abnormally"},
                          Case{1460, "This operation returned because the time-out period expired"},
                          Case{4317, "The operation could not be performed: no ICMP socket is available"},
                          Case{12345, "Unknown error"}}) {
        // Only the text each code leaves behind is checked, not the return value; 12345 is in no
        // table and gets the generic text.
        CZAsyncSocket::FormatError(c.nCode, text);
        EXPECT_EQ(text, c.text) << c.nCode;
    }
}

TEST(SocketErrorsTest, ErrnoAndLookupCodes)
{
    // errno values are turned into the same socket codes that FormatError reads, so callers handle
    // one set of numbers; 0 stays 0, the code FormatError treats as no error.
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(SocketErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(SocketErrorFromErrno(EHOSTUNREACH), 10065);
    EXPECT_EQ(SocketErrorFromErrno(ENETUNREACH), 10051);
    EXPECT_EQ(SocketErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(SocketErrorFromErrno(EAGAIN), 10035);
    EXPECT_EQ(SocketErrorFromErrno(0), 0);
    // getaddrinfo failures get codes of their own, in the run 11001 to 11004; 11001 is the one
    // that reads "Host not found" above.
    EXPECT_EQ(LookupErrorFromGai(EAI_NONAME), 11001);
    EXPECT_EQ(LookupErrorFromGai(EAI_AGAIN), 11002);
    EXPECT_EQ(LookupErrorFromGai(EAI_FAIL), 11003);
    EXPECT_EQ(LookupErrorFromGai(EAI_NODATA), 11004);
}

TEST(SocketErrorsTest, DottedAddressRules)
{
    struct Case {
        const char* text;
        const char* parsed;  // null: not an address
    };
    // Accepted forms: a short form whose last part fills the remaining bytes ("127.1"), a leading
    // 0x for hex and a leading 0 for octal ("010" is 8, "04" is 4), and one bare number for the
    // whole address. Refused: the all-ones address, parts over 255, surrounding spaces, a fifth
    // part and a trailing dot.
    for (const Case& c : {Case{"192.0.2.7", "192.0.2.7"}, Case{"127.1", "127.0.0.1"}, Case{"0x7f.0.0.1", "127.0.0.1"},
                          Case{"0177.0.0.1", "127.0.0.1"}, Case{"2130706433", "127.0.0.1"},
                          Case{"255.255.255.255", nullptr}, Case{"1.2.3.256", nullptr}, Case{"", nullptr},
                          Case{"1.2.3.4 ", nullptr}, Case{" 1.2.3.4", nullptr}, Case{"mail.example", nullptr},
                          Case{"1.2.3.4.5", nullptr}, Case{"0.0.0.0", "0.0.0.0"}, Case{"010.0.0.1", "8.0.0.1"},
                          Case{"1.2.3.", nullptr}, Case{"1.2.3.1000", nullptr}, Case{"1.2.3.04", "1.2.3.4"}}) {
        std::uint32_t n = 0;
        const bool bOk = ParseDottedAddress(c.text, n);
        EXPECT_EQ(bOk, c.parsed != nullptr) << c.text;
        // Accepted text is formatted back, so the round trip checks the parsed value as well as
        // the acceptance.
        if (bOk && c.parsed) {
            EXPECT_EQ(FormatDottedAddress(n), c.parsed);
        }
    }
    // The C library's parser stops at a NUL or at any white space and takes the rest.
    using namespace std::string_literals;
    // Each string begins with a valid address, so a parser that stopped at the first odd byte
    // would accept it; the whole string has to be consumed.
    for (const std::string& text : {"127.0.0.1\0evil"s, "127.0.0.1\vx"s, "127.0.0.1\f"s, "127.0.0.1\x85"s}) {
        std::uint32_t n = 0;
        EXPECT_FALSE(ParseDottedAddress(text, n)) << text;
    }
}

// Echo replies as the two kinds of socket hand them over.
TEST(SocketErrorsTest, EchoReplyParser)
{
    // An ICMP echo reply as a ping socket hands it over: type 0, code 0, a two-byte checksum,
    // identifier 0x1234, sequence 7 and two payload bytes.
    const std::vector<std::uint8_t> icmp{0, 0, 0xAB, 0xCD, 0x12, 0x34, 0x00, 0x07, 0x40, 0x00};
    // An IPv4 header (0x45 is version 4 with a 20-byte header), total length 30 = 20 + 10 and
    // protocol 1 for ICMP; a raw socket delivers it in front of the ICMP bytes.
    std::vector<std::uint8_t> ip{0x45, 0, 0, 30, 0, 0, 0x40, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    ip.insert(ip.end(), icmp.begin(), icmp.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> packet;
        bool bWithIpHeader;
        bool bOk;
    };
    // Takes the packet by value, so each case breaks a single byte of its own copy.
    auto changed = [](std::vector<std::uint8_t> p, std::size_t at, std::uint8_t value) {
        p[at] = value;
        return p;
    };
    // 0x44 and 0x40 give header lengths of 16 and 0 bytes, 0x4F gives 60, past the 30 bytes there
    // are, and 0x65 says version 6; type 8 is a request, and seven bytes fall short of the 8-byte
    // ICMP header.
    const Case cases[] = {
        {"ping socket", icmp, false, true},
        {"raw socket", ip, true, true},
        {"echo request", changed(icmp, 0, 8), false, false},
        {"reply with a code", changed(icmp, 1, 3), false, false},
        {"cut short", std::vector<std::uint8_t>(icmp.begin(), icmp.begin() + 7), false, false},
        {"header length below 20", changed(ip, 0, 0x44), true, false},
        {"header length 0", changed(ip, 0, 0x40), true, false},
        {"header longer than the packet", changed(ip, 0, 0x4F), true, false},
        {"IPv6 version", changed(ip, 0, 0x65), true, false},
    };
    for (const Case& c : cases) {
        CEchoReply reply;
        EXPECT_EQ(ParseEchoReply(c.packet.data(), c.packet.size(), c.bWithIpHeader, reply), c.bOk) << c.name;
        if (c.bOk) {
            EXPECT_EQ(reply.m_nIdentifier, 0x1234) << c.name;
            EXPECT_EQ(reply.m_nSequence, 7) << c.name;
        }
    }
}

// A probe the test owns; cancels itself again from inside its error report when asked.
class CProbe final : public CTickleHost {
public:
    // bAutoDelete and ppHolder go straight to CTickleHost; results collects every code that
    // OnResult sees, in order.
    CProbe(CProbeDriver& driver, const CClock& clock, bool bAutoDelete, CZAsyncSocket** ppHolder,
           std::vector<int>& results)
        : CTickleHost(&driver, clock, bAutoDelete, ppHolder), m_results(results)
    {
    }
    // Cancel from here re-enters while the first cancellation is still being reported; the flag is
    // cleared first, so the nested cancel happens once.
    void OnResult(int nCode) override
    {
        m_results.push_back(nCode);
        if (m_bCancelAgain) {
            m_bCancelAgain = false;
            Cancel();
        }
    }
    std::vector<int>& m_results;
    bool m_bCancelAgain = false;
};

TEST(SocketTest, CancelReportsOnceUntilTheSocketIsClosed)
{
    CFakeProbeDriver driver;
    CManualClock clock;
    std::vector<int> results;
    CProbe probe(driver, clock, false, nullptr, results);
    probe.Start(false, "a.test", 80, 0);
    probe.m_bCancelAgain = true;  // a second cancel while the first is being reported
    probe.Cancel();
    // The nested cancel added no second report, because one cancellation is reported once until
    // the socket is closed.
    EXPECT_THAT(results, ElementsAre(10004));
    // A last error of 0 after the report shows that reporting closed the socket, and the driver no
    // longer waits on it.
    EXPECT_EQ(probe.GetLastError(), 0);  // finished and closed
    EXPECT_FALSE(driver.IsWaiting(&probe));
    probe.Cancel();  // after a close the cancellation is reported again
    EXPECT_THAT(results, ElementsAre(10004, 10004));
}

TEST(SocketTest, AutoDeleteSocketClearsItsHolderAndTheCount)
{
    CFakeProbeDriver driver;
    CManualClock clock;
    std::vector<int> results;
    CZAsyncSocket* pHolder = nullptr;
    // Counts are compared with this starting value rather than with zero.
    const int nBefore = CZAsyncSocket::LiveAutoDeleteCount();
    // The socket gets the address of pHolder so that it can null it when it deletes itself.
    pHolder = new CProbe(driver, clock, true, &pHolder, results);
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), nBefore + 1);
    static_cast<CProbe*>(pHolder)->Start(false, "a.test", 80, 0);
    // Finishing with 10061 reports that code and, because the socket deletes itself, destroys it;
    // pHolder must not be used after this.
    driver.Finish(static_cast<CTickleHost*>(pHolder), 10061);
    EXPECT_EQ(pHolder, nullptr);
    EXPECT_THAT(results, ElementsAre(10061));
    EXPECT_EQ(CZAsyncSocket::LiveAutoDeleteCount(), nBefore);
}

TEST(SocketTest, FailedStartIsReportedAndReturnsFalse)
{
    CFakeProbeDriver driver;
    // Every open through the driver now fails with 10024, so Start fails at once.
    driver.m_nOpenError = 10024;
    CManualClock clock;
    std::vector<int> results;
    CProbe probe(driver, clock, false, nullptr, results);
    // A failed Start both returns false and reports its error through OnResult, and it leaves the
    // probe idle.
    EXPECT_FALSE(probe.Start(false, "a.test", 80, 0));
    EXPECT_THAT(results, ElementsAre(10024));
    EXPECT_FALSE(probe.IsBusy());
}
}  // namespace
