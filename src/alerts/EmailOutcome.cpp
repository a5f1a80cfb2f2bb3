// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/EmailOutcome.h"

#include "engine/ZAsyncSocket.h"
#include "platform/MessageFormat.h"

bool EmailOutcomeLine(const SOCKET_NOTIFY& notify, std::string& strLine)
{
    // The socket is dereferenced without a check, so every notification handed here must carry
    // one.
    const CZAsyncSocket& socket = *notify.pSocket;
    if (notify.nKind == NOTIFY_ERROR) {
        // The text that came with the error says more than its code (a TLS failure's
        // reason).
        std::string strError;
        if (notify.pText)
            strError = *notify.pText;
        else
            CZAsyncSocket::FormatError(socket.GetLastError(), strError);
        strLine = FormatInserts("E-mail error: %1", {strError});
        return true;
    }
    // The socket's error code tells a clean end from one that follows a failure; the latter falls
    // through to false.
    if (notify.nKind == NOTIFY_DONE && socket.GetLastError() == 0) {
        std::string reply = socket.GetErrorReply();
        // Trailing CR and LF are stripped from the kept refusal; an empty one means nothing was
        // refused, while "550 no such user\r\n" gives "E-mail error: 550 no such user".
        while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
            reply.pop_back();
        strLine = reply.empty() ? std::string("E-mail sent.") : FormatInserts("E-mail error: %1", {reply});
        return true;
    }
    return false;
}
