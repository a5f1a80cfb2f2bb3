// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoundPlayer.h"

#include "platform/EventLoop.h"
#include "platform/SoundBackend.h"

CSoundPlayer::CSoundPlayer(CEventLoop& loop, CSoundBackend& backend) : m_loop(loop), m_backend(backend) {}

CSoundPlayer::~CSoundPlayer()
{
    *m_pAlive = false;
    Stop();
}

int CSoundPlayer::Play(const std::string& file, bool bLoop)
{
    Stop();
    m_strFile = file;
    m_bLoop = bLoop;
    return StartCurrent();
}

void CSoundPlayer::Stop()
{
    if (m_nId == 0)
        return;
    const std::uint32_t nId = m_nId;
    m_nId = 0;
    m_backend.Cancel(nId);
}

int CSoundPlayer::StartCurrent()
{
    const std::uint32_t nId = m_nNextId++;
    if (m_nNextId == 0)
        m_nNextId = 1;
    // Completions may come on the backend's thread: only the loop looks at them, and
    // only while this player lives and still waits for that sound.
    auto onDone = [pLoop = &m_loop, alive = m_pAlive, this, nId](bool bFinished) {
        pLoop->Post([alive, this, nId, bFinished] {
            if (*alive)
                OnDone(nId, bFinished);
        });
    };
    int nError = 0;
    if (!m_strFile.empty()) {
        nError = m_backend.Start(nId, m_strFile, onDone);
        if (nError == 0) {
            m_nId = nId;
            return 0;
        }
    }
    const int nWarningError = m_backend.Start(nId, std::string(), onDone);
    if (nWarningError == 0) {
        m_nId = nId;
        return 0;
    }
    m_nId = 0;
    return nError != 0 ? nError : nWarningError;
}

void CSoundPlayer::OnDone(std::uint32_t nId, bool bFinished)
{
    if (nId != m_nId)
        return;  // stopped or replaced meanwhile
    m_nId = 0;
    if (bFinished && m_bLoop)
        StartCurrent();
}
