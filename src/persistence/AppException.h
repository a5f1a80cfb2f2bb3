// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>

// The file, archive and system errors that loading and saving raise and catch. The
// message is the text a user sees for it; it may be empty.
class CAppException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    std::string GetErrorMessage() const { return what(); }
};
