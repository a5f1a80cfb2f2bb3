// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ConnectionPage.h"

#include "engine/ConnectionGate.h"
#include "platform/LineText.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"

namespace {
constexpr unsigned kPilotIncomplete = 1182;
constexpr unsigned kInvalidHost = 1186;
}  // namespace

CConnectionPage CConnectionPage::Load(const CAppPrefs& prefs)
{
    CConnectionPage page;
    // The host and port come from the global server record, not from any single monitor.
    page.m_nType = prefs.m_nConnectionType;
    page.m_strHost = prefs.m_globalServer.m_strHost;
    page.m_strPort = prefs.m_globalServer.m_strPort;
    return page;
}

bool CConnectionPage::IsPilotEnabled() const
{
    return m_nType == CONN_PILOT;
}

std::optional<CPageError> CConnectionPage::Save(CAppPrefs& prefs, CConnectionGate& gate) const
{
    // A control character names no host and would reach the log with the pilot's label.
    if (m_nType == CONN_PILOT && HasControlCharacter(m_strHost))
        return CPageError{IDC_HOST, LoadString(kInvalidHost)};
    // Preferences are marked changed before the gate runs, so a failing pilot probe still leaves
    // the new values stored.
    prefs.m_bModified = 1;
    // A false result from the gate is shown on the host control with the pilot message; the
    // settings are not rolled back.
    if (!gate.OnSettingsChanged(m_nType, m_strHost, m_strPort))
        return CPageError{IDC_HOST, LoadString(kPilotIncomplete)};
    return std::nullopt;
}
