// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a dial-up style connection is connected: a point-to-point interface (ppp*,
// wwan*, or any with the point-to-point flag) that is up and running.
bool IsDialupConnected();
