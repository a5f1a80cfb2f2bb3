// SPDX-License-Identifier: GPL-3.0-or-later
// Field-code expansion of alert texts against a monitor whose texts and error code
// come from the input: the result fits its buffer in UTF-16 units, is a prefix of
// the full expansion, and stays well-formed UTF-8 when its inputs are.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "alerts/ExecutionFilter.h"
#include "engine/Server.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    CServer server;
    server.m_strHost = input.ConsumeRandomLengthString(80);
    server.m_strDescription = input.ConsumeRandomLengthString(80);
    server.m_strPort = input.ConsumeRandomLengthString(30);
    server.m_nLastError = input.ConsumeIntegral<std::int32_t>();
    server.m_bOk = input.ConsumeBool();
    server.m_nFailCount = input.ConsumeIntegral<std::int32_t>();
    const std::size_t nCapacity = input.ConsumeIntegralInRange<std::size_t>(0, 600);
    const std::string pattern = input.ConsumeRemainingBytesAsString();

    const CExecutionFilter filter(&server, 1765000000);
    const std::string full = filter.Expand(pattern, static_cast<std::size_t>(-1));
    const std::string cut = filter.Expand(pattern, nCapacity);
    if (CFieldCodes::Utf16Length(cut) > nCapacity || full.compare(0, cut.size(), cut) != 0)
        std::abort();
    const bool bValidInput = ValidUtf8(pattern) == pattern && ValidUtf8(server.m_strHost) == server.m_strHost &&
                             ValidUtf8(server.m_strDescription) == server.m_strDescription &&
                             ValidUtf8(server.m_strPort) == server.m_strPort;
    if (bValidInput && ValidUtf8(cut) != cut)
        std::abort();
    return 0;
}
