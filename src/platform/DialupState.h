// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Whether a dial-up style connection is connected: a point-to-point interface (ppp*,
// wwan*, or any with the point-to-point flag) that is up and running.
bool IsDialupConnected();
// Whether this computer has a dial-up connection to use at all: a connection set up in
// the peers folder of pppd, or a point-to-point interface, up or not.
bool HasDialupConnection(const std::string& strPeersFolder = "/etc/ppp/peers");
