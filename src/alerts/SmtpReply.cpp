// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SmtpReply.h"

bool TakeSmtpReply(std::string& strIncoming, std::string& strReply)
{
    std::size_t nStart = 0;
    std::size_t nLine = 0;
    for (;;) {
        const std::size_t nEnd = strIncoming.find('\n', nLine);
        if (nEnd == std::string::npos) {
            strIncoming.erase(0, nStart);
            return false;
        }
        const char first = strIncoming[nLine];
        if (nLine == nStart && !(first >= '0' && first <= '9')) {
            // Not the start of a reply: passed over, as a reply that is no reply.
            nStart = nLine = nEnd + 1;
            continue;
        }
        // "ddd-" goes on; any other line ends the reply.
        const bool bLast = nEnd - nLine < 4 || strIncoming[nLine + 3] != '-';
        nLine = nEnd + 1;
        if (bLast) {
            strReply = strIncoming.substr(nStart, nLine - nStart);
            strIncoming.erase(0, nLine);
            return true;
        }
    }
}
