// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Expands "%" codes in a text: "%%" is a percent sign, "%" and a letter is that code's
// value. A letter without a code, or a "%" at the very end, ends the expansion there:
// the rest of the text is dropped. What each letter stands for is the subclass's.
class CFieldCodes {
public:
    virtual ~CFieldCodes() = default;

    // The value of code letter c appended to out; false when c has no code.
    virtual bool ExpandCode(char c, std::string& out) const = 0;

    // The expanded text, cut to nCapacity UTF-16 units (the size of the buffer it is
    // kept in, without its terminator); the cut never splits a character.
    std::string Expand(std::string_view pattern, std::size_t nCapacity) const;

    // The length of a UTF-8 text in UTF-16 units, the unit in which buffers are sized.
    static std::size_t Utf16Length(std::string_view text);
};
