// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "platform/ZAsyncSocket.h"

class CClock;
class CProbeDriver;

// The probe behind every check: resolve the host, then connect to the port (or send
// an echo), measure the time it took, apply the round-trip-time limit and report one
// result code.
class CTickleHost : public CZAsyncSocket {
public:
    // Without a driver (no network layer) every probe fails with 10093.
    CTickleHost(CProbeDriver* pDriver, const CClock& clock, bool bAutoDelete, CZAsyncSocket** ppHolder);
    ~CTickleHost() override;

    // False when the probe failed at once (already reported through Fail).
    bool Start(bool bPing, const std::string& strHost, std::uint32_t nPort, std::uint32_t nRttTimeout);

    // Called by the driver: the host's address is known (or the lookup failed).
    void OnResolved(int nError, const std::string& strAddress);
    // Called by the driver: the connection attempt or the echo ended.
    void OnConnectEvent(int nError);

    void Close() override;
    void OnError(int nCode) override;
    // Exactly once per started probe: 0 or the error code.
    virtual void OnResult(int nCode);

    bool IsPing() const { return m_bPing; }
    bool IsBusy() const { return m_bBusy; }
    const std::string& GetAddress() const { return m_strAddress; }
    std::uint32_t GetPort() const { return m_nPort; }
    std::uint64_t GetRoundTripTime() const { return m_nRtt; }
    // The driver stores an echo's round trip time before it reports the echo.
    void SetRoundTripTime(std::uint64_t nMs) { m_nRtt = nMs; }
    // What the driver keeps for this probe (its own type), so it finds it without a
    // search; set by the driver while the probe is open.
    void* DriverState() const { return m_pDriverState; }
    void SetDriverState(void* pState) { m_pDriverState = pState; }

protected:
    CProbeDriver* m_pDriver;
    const CClock& m_clock;

private:
    bool m_bPing = false;
    bool m_bBusy = false;
    std::string m_strAddress;
    std::uint32_t m_nPort = 0;
    std::uint64_t m_nStartTick = 0;
    std::uint64_t m_nRtt = 0;
    std::uint32_t m_nRttTimeout = 0;
    void* m_pDriverState = nullptr;
};
