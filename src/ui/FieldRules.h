// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>

#include "ui/PageError.h"

// The checks every page applies to its fields, with the dialog fields' own messages.
namespace FieldRules {
// Characters as the user sees them (a UTF-8 sequence counts once).
std::size_t CharacterCount(const std::string& text);
// "Enter no more than %1 characters."
std::optional<CPageError> MaxLength(unsigned nControl, const std::string& text, std::size_t nMax);
// A signed integer (blanks around it allowed) from nMin to nMax: "Enter an integer."
// or "Enter an integer between %1 and %2.". The value goes to nValue when it passes.
std::optional<CPageError> IntegerIn(unsigned nControl, const std::string& text, long nMin, long nMax, long& nValue);
// A whole number without a sign from nMin to nMax: "Enter a positive integer." or
// "Enter an integer between %1 and %2.".
std::optional<CPageError> UnsignedIn(unsigned nControl, const std::string& text, long nMin, long nMax,
                                     long& nValue);
}  // namespace FieldRules
