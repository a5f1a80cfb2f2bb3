// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "alerts/AlertSubject.h"
#include "alerts/Batch.h"
#include "alerts/SoundEvent.h"
#include "engine/MonitorListView.h"
#include "platform/OleDateTime.h"
#include "persistence/ObListSelfCleaning.h"

class CMonitoringContext;
class CArchive;
class CServerStatus;

enum : std::uint32_t {
    SRV_ENABLED = 0x00010000,
    SRV_EDITING = 0x00020000,  // run-time: the property sheet is open; checks are ignored
    SRV_SHOW_WINDOW = 0x00100000,
    SRV_MESSAGE_BOX = 0x00200000,
    SRV_MAIL_ON_BEGIN = 0x01000000,
    SRV_MAIL_ON_END = 0x02000000,
    SRV_PING = 0x10000000,
};

// One server monitor, also the carrier of the global alert settings and the pilot server.
class CServer final : public CAlertSubject {
public:
    CServer();
    ~CServer() override;  // cancels a check in progress
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // "host:port - description", kept by the monitor and built again when one of them
    // changed (every check logs it twice).
    const std::string& GetLabel() const override;
    // The port's integer value: its leading decimal digits, as wcstol reads them (read
    // again only when the text changed).
    int GetPortNumber() const override;
    static int PortNumber(const std::string& strPort);

    void Check(CMonitoringContext& context, bool bManual);
    void Reset(CMonitoringContext& context, bool bLog);
    void SendAlertMail(CMonitoringContext& context, bool bBegins, const CServer& settings) const;

    const std::string& GetHost() const override { return m_strHost; }
    const std::string& GetDescription() const override { return m_strDescription; }
    const std::string& GetPortText() const override { return m_strPort; }
    bool IsInAlert() const override { return !m_bOk && m_nFailCount >= m_nAlertAfter; }
    int GetLastError() const override { return m_nLastError; }

    // Derived status for the list: 0 OK, 1 failing, 2 in alert.
    int GetStatusImage() const;

    // The stored monitor record (also the global record, without a class tag).
    void Serialize(CArchive& ar);

    // Run-time state.
    std::int32_t m_bAlertRaised = 0;
    std::int32_t m_bPrevOk = 1;
    std::int32_t m_bAlertEnded = 0;
    std::int32_t m_bOk = 1;
    CServerStatus* m_pStatus = nullptr;  // the running check; owned by itself
    std::int32_t m_nLastError = 0;
    std::int32_t m_nFailCount = 0;
    std::int32_t m_nRunFailures = 0;
    std::int32_t m_nRunAlerts = 0;
    // The monitor's row in the list view when it was last placed there (-1: never
    // placed, or removed), and what that row shows.
    std::int32_t m_nViewRow = -1;
    CMonitorShown m_shown;

    // Settings and stored counters.
    std::string m_strDescription;
    std::uint32_t m_dwFlags = SRV_MESSAGE_BOX;
    std::string m_strHost;
    std::string m_strPort;
    std::int32_t m_nRttTimeout = 0;
    std::int32_t m_nFrequency = 60000;
    std::int32_t m_nAlertAfter = 1;
    std::int32_t m_nChecks = 0;
    std::int32_t m_nFailures = 0;
    std::int32_t m_nAlerts = 0;
    COleDateTime m_dtAlertStart;
    COleDateTime m_dtLastCheck;
    CObListSelfCleaning<CSoundEvent> m_listSounds;
    CObListSelfCleaning<CBatch> m_listBatches;

private:
    static constexpr int kLabelPing = -1;  // the label's port part is "ping"

    // The settings change in many places (files, pages, the command line), so these
    // caches compare with what they were made from instead of being told.
    mutable std::string m_strPortRead;
    mutable int m_nPortRead = 0;
    mutable std::string m_strLabel;
    // What the label was built from besides the host's and the description's text: the
    // host's length, the port (or kLabelPing), and where the port part ends.
    mutable std::size_t m_nLabelHost = std::string::npos;
    mutable int m_nLabelPort = 0;
    mutable std::size_t m_nLabelPortEnd = 0;
};
