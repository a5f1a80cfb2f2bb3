// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct CStringEntry {
    unsigned id;
    const char* text;
};

// Generated from strings.txt, whatever order it has there.
extern const CStringEntry g_stringTable[];
extern const unsigned g_stringTableSize;
