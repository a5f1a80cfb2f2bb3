// SPDX-License-Identifier: GPL-3.0-or-later
// The SMTP reply reader, fed as a server sends: the bytes arrive in pieces whose
// sizes the input chooses. The replies taken must not depend on the pieces; each
// starts with a digit, ends with a line break, and only its last line lacks the "-"
// after the code.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "alerts/SmtpReply.h"

namespace {
void CheckReply(const std::string& reply)
{
    if (reply.empty() || reply[0] < '0' || reply[0] > '9' || reply.back() != '\n')
        std::abort();
    std::size_t nLine = 0;
    for (;;) {
        const std::size_t nEnd = reply.find('\n', nLine);
        const bool bLast = nEnd + 1 == reply.size();
        const bool bGoesOn = nEnd - nLine >= 4 && reply[nLine + 3] == '-';
        if (bLast == bGoesOn)
            std::abort();
        if (bLast)
            return;
        nLine = nEnd + 1;
    }
}

// The replies of the stream, read as it arrives in the given pieces (as the client
// does, which gives up once an unfinished reply passes the limit).
std::vector<std::string> Read(const std::string& stream, const std::vector<std::size_t>& pieces)
{
    std::vector<std::string> replies;
    std::string incoming;
    std::size_t nAt = 0;
    for (std::size_t i = 0; nAt < stream.size(); ++i) {
        const std::size_t n = i < pieces.size() ? pieces[i] : stream.size() - nAt;
        incoming.append(stream, nAt, n);
        nAt += std::min(n, stream.size() - nAt);
        std::string reply;
        while (TakeSmtpReply(incoming, reply)) {
            CheckReply(reply);
            replies.push_back(reply);
        }
        if (incoming.size() > kMaxSmtpReplyBytes)
            break;
    }
    return replies;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::size_t> pieces(input.ConsumeIntegralInRange<std::size_t>(0, 32));
    for (std::size_t& n : pieces)
        n = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string stream = input.ConsumeRemainingBytesAsString();
    if (Read(stream, pieces) != Read(stream, {}))
        std::abort();
    return 0;
}
