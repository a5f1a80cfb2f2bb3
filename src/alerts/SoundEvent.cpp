// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts/SoundEvent.h"

#include "alerts/AlertServices.h"

int CSoundEvent::Play(CAlertServices& services, const CServer& /*context*/) const
{
    return services.PlaySound(m_strFile, (m_dwFlags & SOUND_REPEAT) != 0);
}
