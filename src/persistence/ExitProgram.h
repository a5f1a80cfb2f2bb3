// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Thrown when start-up decides the program ends here (the user chose to exit at the
// recovery question, or a data file cannot be read); the host returns the code.
struct CExitProgram {
    int m_nExitCode;
};
