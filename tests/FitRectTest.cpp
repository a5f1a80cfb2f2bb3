// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "ui/FitRectToMonitor.h"

namespace {
// Two screens side by side; the left one has a 30-pixel panel at the top.
const std::vector<CScreenArea> kScreens{
    {{0, 0, 1920, 1080}, {0, 30, 1920, 1080}},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}},
};

// One case: the rectangle given, whether the screen's full area is used instead of its work area,
// and the rectangle expected back.
struct FitCase {
    const char* pszName;
    CRectL rc;
    bool bFull;
    CRectL expected;
};

// Every expected rectangle keeps the width and height given. A rectangle off all screens is pulled
// back until 32 pixels show: 600 wide at x=-900 ends at x=32, so its left becomes 32-600=-568. The
// two "above" cases differ by the 30-pixel panel, with the bottom at 62 in the work area and at 32
// in the full area.
const FitCase kCases[] = {
    {"inside stays", {100, 100, 700, 500}, false, {100, 100, 700, 500}},
    {"reversed is normalised", {700, 500, 100, 100}, false, {100, 100, 700, 500}},
    {"on the second screen stays", {2000, 100, 2600, 500}, false, {2000, 100, 2600, 500}},
    {"gone screen to the right: 32 px show", {5000, 4000, 5600, 4400}, false, {3168, 992, 3768, 1392}},
    {"above the work area", {100, -600, 700, -200}, false, {100, -338, 700, 62}},
    {"above, full area for a topmost window", {100, -600, 700, -200}, true, {100, -368, 700, 32}},
    {"left of everything", {-900, 100, -300, 500}, false, {-568, 100, 32, 500}},
    {"wider than the screen: its left edge on the screen", {-2000, 100, 2500, 500}, false, {0, 100, 4500, 500}},
};
}  // namespace

TEST(FitRectToMonitor, MovesOntoAScreenKeepingTheSize)
{
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // SCOPED_TRACE puts the case's name on any failure, since all cases share one loop.
        EXPECT_EQ(FitRectToMonitor(c.rc, kScreens, c.bFull), c.expected);
    }
}

TEST(FitRectToMonitor, NoScreensLeavesTheRectangle)
{
    // With an empty screen list there is nothing to fit to, so the rectangle comes back as given.
    EXPECT_EQ(FitRectToMonitor({10, 20, 30, 40}, {}, false), (CRectL{10, 20, 30, 40}));
}
