// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>

// A reply that grows past this without ending is not a reply.
constexpr std::size_t kMaxSmtpReplyBytes = 64 * 1024;

// Takes one complete reply off the bytes received so far: its lines up to the last
// one ("ddd " or "ddd" and the line end; "ddd-" goes on), line ends included. A line
// that cannot start a reply is passed over. False while no reply is complete; the
// bytes passed over are gone either way.
bool TakeSmtpReply(std::string& strIncoming, std::string& strReply);
