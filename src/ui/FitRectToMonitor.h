// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <span>

struct CRectL {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CRectL&) const = default;
};

// One screen: its full area and its work area (without panels).
struct CScreenArea {
    CRectL rcFull;
    CRectL rcWork;
};

// Moves a stored window rectangle onto the screen it overlaps most (the nearest when it
// overlaps none) so that at least nMargin pixels of it show; its size never changes.
// bFullArea uses the screen's full area (topmost windows) instead of the work area.
// Without screens the rectangle comes back normalised.
CRectL FitRectToMonitor(CRectL rc, std::span<const CScreenArea> screens, bool bFullArea, std::int32_t nMargin = 32);
