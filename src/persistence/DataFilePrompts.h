// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The message boxes of loading and saving the data file: message boxes in the GUI,
// standard error when headless. Called on the loop thread.
class CDataFilePrompts {
public:
    enum class EIcon { exclamation, error, information };

    virtual ~CDataFilePrompts() = default;
    // May come from inside a pass of the event loop (a save that failed): returns at
    // once; a window shows the box with open() or after a queued call, never with a
    // nested loop of its own.
    virtual void ShowMessage(const std::string& text, EIcon icon) = 0;
    // OK and Cancel buttons; true for OK. Asked only while the program starts, before
    // the event loop runs (the recovery of a damaged data file), so it may wait for
    // the answer.
    virtual bool AskOkCancel(const std::string& text, EIcon icon) = 0;
};
