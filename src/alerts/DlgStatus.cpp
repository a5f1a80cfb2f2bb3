// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/DlgStatus.h"

void CDlgStatus::Show(const std::string& text)
{
    // An empty text keeps the previous message, so Show("") reopens or raises the window with its
    // last text.
    if (!text.empty())
        m_strText = text;
    m_bOpen = true;
    if (m_pHost)
        m_pHost->ShowAlertWindow(m_strText);
}

void CDlgStatus::Close()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (m_pHost)
        m_pHost->CloseAlertWindow();
}
