// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/Email.h"

#include "persistence/Archive.h"
#include "resources/StringTable.h"

namespace {
constexpr unsigned kDefaultSubject = 2051;
constexpr unsigned kDefaultBody = 2052;
constexpr std::uint32_t kVersion = 0x00010000;
}  // namespace

CEmail::CEmail()
{
    // The defaults are filled in at construction; a later load through Serialize replaces them
    // with the stored texts.
    SetDefaultTexts();
}

void CEmail::SetDefaultTexts()
{
    m_strSubject = LoadString(kDefaultSubject);
    m_strBody = LoadString(kDefaultBody);
}

EEmailSecurity CEmail::GetSecurity() const
{
    if (m_dwFlags & EMAIL_TLS)
        return EEmailSecurity::kTls;
    return (m_dwFlags & EMAIL_STARTTLS) ? EEmailSecurity::kStartTls : EEmailSecurity::kNone;
}

void CEmail::SetSecurity(EEmailSecurity eSecurity)
{
    // Both security bits are cleared first, so kNone leaves neither set and a new choice never
    // adds to the old one, while other flags such as EMAIL_AUTH are kept.
    m_dwFlags &= ~(EMAIL_STARTTLS | EMAIL_TLS);
    if (eSecurity == EEmailSecurity::kStartTls)
        m_dwFlags |= EMAIL_STARTTLS;
    else if (eSecurity == EEmailSecurity::kTls)
        m_dwFlags |= EMAIL_TLS;
}

// The same sequence of calls serves saving and loading, so the order of values and reserved slots
// is the stored layout; moving or inserting one misreads every file written before.
void CEmail::Serialize(CArchive& ar)
{
    std::uint32_t dwVersion = kVersion;
    ar.Value(dwVersion);  // not tested on load
    ar.Value(m_strName);
    ar.Value(m_dwFlags);
    ar.Reserved32(3);
    ar.Value(m_strReserved);
    ar.ReservedStrings(2);
    ar.Reserved32(3);
    for (std::string* p : {&m_strServer, &m_strFrom, &m_strTo, &m_strSubject, &m_strBody, &m_strUser,
                           &m_strPassword})
        ar.Value(*p);
    ar.ReservedStrings(3);
}
