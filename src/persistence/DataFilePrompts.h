// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The message boxes of loading and saving the data file: message boxes in the GUI,
// standard error when headless.
class CDataFilePrompts {
public:
    enum class EIcon { exclamation, error, information };

    virtual ~CDataFilePrompts() = default;
    virtual void ShowMessage(const std::string& text, EIcon icon) = 0;
    // OK and Cancel buttons; true for OK.
    virtual bool AskOkCancel(const std::string& text, EIcon icon) = 0;
};
