// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

class CTickleHost;

// The network side of a probe. Each step either completes later on the loop, through
// the probe's OnResolved (after Resolve) or OnConnectEvent (after Connect; for an echo
// the driver stores the round trip time first), or fails at once by returning an error
// code. A step may also complete before it returns; the caller then must not touch the
// probe afterwards, since a finished auto-delete probe is gone.
class CProbeDriver {
public:
    virtual ~CProbeDriver() = default;
    // Prepares the probe's socket; 0 or an error code.
    virtual int Open(CTickleHost& probe) = 0;
    // Resolves host to a dotted IPv4 address; 0 or an error code.
    virtual int Resolve(CTickleHost& probe, const std::string& host) = 0;
    // Connects to the probe's address and port, or sends the echo; 0 or an error code.
    virtual int Connect(CTickleHost& probe) = 0;
    // Drops whatever the probe is waiting for; nothing of it is reported afterwards.
    virtual void Abandon(CTickleHost& probe) = 0;
};
