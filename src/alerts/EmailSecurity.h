// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the mail dialogue is protected: not at all (plain SMTP), TLS started with the
// STARTTLS command after the greeting, or TLS from the first byte.
enum class EEmailSecurity { kNone, kStartTls, kTls };
