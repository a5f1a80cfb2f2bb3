// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FitRectToMonitor.h"

#include <algorithm>
#include <limits>

namespace {
// The intersection's area, worked out in 64 bits so that neither the edge differences nor their
// product can overflow int32; rectangles that only touch or lie apart give 0. Example:
// (0,0,100,100) and (50,50,200,200) give 50 × 50 = 2500.
std::int64_t Overlap(const CRectL& a, const CRectL& b)
{
    const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles (0 when they touch or overlap).
std::int64_t Distance(const CRectL& a, const CRectL& b)
{
    // Each axis takes the larger gap in either direction, or 0 when the ranges overlap. Example:
    // a.right 100 and b.left 130 give dx 30.
    const std::int64_t dx = std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
    const std::int64_t dy = std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

// Both edges move by the same amount, so the width or height stays as it was.
void Shift(std::int32_t& lo, std::int32_t& hi, std::int32_t d)
{
    lo += d;
    hi += d;
}
}  // namespace

CRectL FitRectToMonitor(CRectL rc, std::span<const CScreenArea> screens, bool bFullArea, std::int32_t nMargin)
{
    // The rectangle is normalised first because Overlap, Distance and the shifts below all assume
    // left <= right and top <= bottom.
    if (rc.left > rc.right)
        std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom)
        std::swap(rc.top, rc.bottom);
    if (screens.empty())
        return rc;

    const CScreenArea* pBest = nullptr;
    std::int64_t nBestOverlap = 0;
    for (const CScreenArea& s : screens) {
        const std::int64_t n = Overlap(rc, s.rcFull);
        // The comparison is strict, so a screen with zero overlap is never picked here, and on a
        // tie the earliest screen in the span wins.
        if (n > nBestOverlap) {
            nBestOverlap = n;
            pBest = &s;
        }
    }
    if (!pBest) {
        // Squared distances rank screens the same way as true distances; on a tie the earliest
        // screen wins.
        std::int64_t nNearest = std::numeric_limits<std::int64_t>::max();
        for (const CScreenArea& s : screens) {
            const std::int64_t d = Distance(rc, s.rcFull);
            if (d < nNearest) {
                nNearest = d;
                pBest = &s;
            }
        }
    }
    const CRectL area = bFullArea ? pBest->rcFull : pBest->rcWork;

    // A rectangle lying wholly past an edge is moved until exactly nMargin pixels show. Example:
    // area.left 0 and margin 32 move -500..-100 by 132, to -368..32.
    if (rc.right < area.left + nMargin)
        Shift(rc.left, rc.right, area.left + nMargin - rc.right);
    else if (rc.left > area.right - nMargin)
        Shift(rc.left, rc.right, area.right - nMargin - rc.left);
    if (rc.bottom < area.top + nMargin)
        Shift(rc.top, rc.bottom, area.top + nMargin - rc.bottom);
    else if (rc.top > area.bottom - nMargin)
        Shift(rc.top, rc.bottom, area.bottom - nMargin - rc.top);

    // When the rectangle is wider than the area and sticks out on the left, its left edge is
    // aligned with the area's. Example: area 0..800 moves -100..900 by 100, to 0..1000.
    if (rc.left < area.left && area.right - area.left < rc.right - rc.left)
        Shift(rc.left, rc.right, area.left - rc.left);
    if (rc.top < area.top && area.bottom - area.top < rc.bottom - rc.top)
        Shift(rc.top, rc.bottom, area.top - rc.top);
    return rc;
}
