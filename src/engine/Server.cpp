// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Server.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <memory>

#include "engine/ServerStatus.h"
#include "platform/Clock.h"
#include "platform/MessageFormat.h"
#include "alerts/AlertServices.h"
#include "engine/MonitorListView.h"
#include "engine/MonitoringContext.h"

CServer::CServer()
{
    // Each monitor starts with one sound event and one batch, whose ownership passes to the lists.
    m_listSounds.AddTail(std::make_unique<CSoundEvent>());
    m_listBatches.AddTail(std::make_unique<CBatch>());
}

CServer::~CServer()
{
    // A running check keeps a reference to this monitor, so it is cancelled before the monitor
    // goes.
    if (m_pStatus)
        m_pStatus->Cancel();
}

int CServer::PortNumber(const std::string& strPort)
{
    // Leading blanks, an optional sign, then decimal digits; anything else ends it.
    // Every check reads its port a few times, so this walks the characters directly.
    const char* p = strPort.data();
    const char* const pEnd = p + strPort.size();
    // Blanks are skipped only when the first character is not a digit: "  +80" gives 80, "8o"
    // gives 8, and "x" gives 0.
    if (p < pEnd && !(*p >= '0' && *p <= '9')) {
        while (p < pEnd && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    }
    bool bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-'))
        bNegative = *p++ == '-';
    long long n = 0;
    for (; p < pEnd && *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Clamps as soon as the value passes INT_MAX, so "99999999999" gives INT_MAX and
        // "-99999999999" gives INT_MIN, and n never overflows.
        if (n > INT_MAX)
            return bNegative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(bNegative ? -n : n);
}

int CServer::GetPortNumber() const
{
    if (m_strPort != m_strPortRead) {
        m_nPortRead = PortNumber(m_strPort);
        m_strPortRead = m_strPort;
    }
    return m_nPortRead;
}

const std::string& CServer::GetLabel() const
{
    // The label holds the host and the description as they stand, so comparing them with
    // it tells whether it is still right; the port part follows from the number.
    const int nPort = (m_dwFlags & SRV_PING) ? kLabelPing : GetPortNumber();
    std::string& label = m_strLabel;
    const std::size_t nHost = m_strHost.size();
    const std::size_t nDescription = m_strDescription.size();
    // The label is reused only if the host length, port and total length match and the host and
    // description still sit at its front and back. For example, host "a", port 80 and description
    // "db" give "a:80 - db", with the port part ending at 4 and a length of 4 + 3 + 2 = 9.
    if (nHost == m_nLabelHost && nPort == m_nLabelPort &&
        label.size() == m_nLabelPortEnd + (nDescription ? 3 + nDescription : 0) &&
        label.compare(0, nHost, m_strHost) == 0 &&
        label.compare(label.size() - nDescription, nDescription, m_strDescription) == 0)
        return label;

    label.assign(m_strHost);
    label += ':';
    if (nPort == kLabelPing) {
        label += "ping";
    } else {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, nPort).ptr;
        label.append(digits, end);
    }
    m_nLabelHost = nHost;
    m_nLabelPort = nPort;
    // Storing where the port part ends lets the next call work out the expected length from the
    // description's size alone.
    m_nLabelPortEnd = label.size();
    if (nDescription != 0)
        label.append(" - ").append(m_strDescription);
    return label;
}

int CServer::GetStatusImage() const
{
    if (m_bOk)
        return 0;
    // With m_nAlertAfter 3, the first and second failures show 1 and the third shows 2.
    return m_nFailCount < m_nAlertAfter ? 1 : 2;
}

void CServer::Check(CMonitoringContext& context, bool bManual)
{
    if (m_dwFlags & SRV_EDITING)
        return;
    m_dtLastCheck = context.m_pClock->Now();

    const bool bPing = (m_dwFlags & SRV_PING) != 0;
    const int nPort = GetPortNumber();
    // A ping needs only a host, while a port check also needs a positive port, so "0" or a blank
    // port is skipped.
    if (m_strHost.empty() || (!bPing && nPort <= 0)) {
        context.LogEvent(0, FormatInserts("%1 - Skipping (missing properties)", {GetLabel()}));
        return;
    }
    if (m_pStatus) {
        // A manual request during a running check only marks that check manual, so its result
        // counts even while the connection is down.
        m_pStatus->m_bManual |= bManual ? 1 : 0;
        context.LogEvent(0, FormatInserts("%1 - Checking already", {GetLabel()}));
        return;
    }
    context.LogEvent(-1, "%1 - Checking", {GetLabel()});

    // The check's destructor clears m_pStatus, so it is non-null only while a check runs.
    m_pStatus = new CServerStatus(context, *this, bManual);  // deletes itself when done
    context.SetModified(true);
    m_pStatus->SetNotifySink(context.m_pSocketSink);
    // The probe may finish, and delete itself, before Start returns.
    m_pStatus->Start(bPing, m_strHost, static_cast<std::uint32_t>(nPort),
                     static_cast<std::uint32_t>(m_nRttTimeout));
    // The check is counted whether or not Start failed at once.
    ++m_nChecks;
}

void CServer::Reset(CMonitoringContext& context, bool bLog)
{
    if (bLog) {
        // Only a logged reset cancels a running check and clears m_bAlertEnded.
        if (m_pStatus)
            m_pStatus->Cancel();
        context.LogEvent(0, FormatInserts("%1 - Resetting", {GetLabel()}));
        m_bAlertEnded = 0;
    }
    m_nLastError = 0;
    m_nFailCount = 0;
    // The change is reported only when the monitor was failing, before m_bOk is set back.
    if (!m_bOk)
        context.OnMonitorOkChanged();
    m_bOk = 1;
    m_bAlertRaised = 0;
    if (context.m_pListView)
        context.m_pListView->UpdateMonitorRow(this);
}

void CServer::SendAlertMail(CMonitoringContext& context, bool bBegins, const CServer& settings) const
{
    const std::uint32_t dwWanted = bBegins ? SRV_MAIL_ON_BEGIN : SRV_MAIL_ON_END;
    // The flag is read from settings, which may be another CServer such as the global record,
    // while the label and mail are this monitor's.
    if ((settings.m_dwFlags & dwWanted) == 0)
        return;
    context.LogEvent(0, FormatInserts("%1 - E-mailing", {GetLabel()}));
    if (context.m_pAlertServices)
        context.m_pAlertServices->SendAlertMail(*this);
}
