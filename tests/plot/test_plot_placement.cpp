/**
 * @file test_plot_placement.cpp
 * @brief Where plot windows open and how large: beside the calculator at their
 *        own size or shrunk to the room there, over the keys only when no side
 *        has room, never over the display row, on the screen, and not on top
 *        of each other.
 */
#include "plot_placement.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace calc::plot {

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
std::ostream& operator<<(std::ostream& out, const WindowSize& s) { return out << s.width << "x" << s.height; }
std::ostream& operator<<(std::ostream& out, PlotSide side) {
    constexpr const char* kNames[] = {"right", "left", "below", "above", "over the keys"};
    return out << kNames[static_cast<int>(side)];
}

namespace {

// A window manager's frame as openbox draws it: a 20-pixel title bar and a
// 1-pixel border. The plot's status line keeps its height, so its smallest
// size is not of the same aspect as its own.
constexpr FrameExtents kFrame{1, 1, 20, 1};
constexpr PlotWindowSizes kPlot{{640, 475}, {320, 275}, kFrame};
// The calculator's 600x400 in that frame, and where its display row ends.
constexpr int kCalcW = 602;
constexpr int kCalcH = 421;
constexpr int kDisplayRow = 20 + 84;

/** @brief The calculator's frame at a place on a screen; the display row follows it. */
Desktop desktop(int screen_w, int screen_h, int x, int y, int w = kCalcW, int h = kCalcH) {
    return {{0, 0, screen_w, screen_h}, {x, y, w, h}, y + kDisplayRow};
}
/** @brief The calculator centred, as window managers put a new window. */
Desktop centred(int screen_w, int screen_h, int w = kCalcW, int h = kCalcH) {
    return desktop(screen_w, screen_h, (screen_w - w) / 2, (screen_h - h) / 2, w, h);
}

bool inside(const ScreenRect& r, const ScreenRect& screen) {
    return r.x >= screen.x && r.y >= screen.y && r.right() <= screen.right() && r.bottom() <= screen.bottom();
}

/** @brief A desktop, the plot's sizes, and where its first plot must open. */
struct Case {
    const char* name;
    Desktop desktop;
    PlotWindowSizes sizes;
    PlotPlacement expected;
};

const Case kCases[] = {
    {"at the left edge: right of it, own size", desktop(1920, 1080, 0, 0), kPlot,
     {{614, 0, 642, 496}, {640, 475}, PlotSide::Right}},
    {"centred on 1920x1080: right of it, own size", centred(1920, 1080), kPlot,
     {{1273, 329, 642, 496}, {640, 475}, PlotSide::Right}},
    {"at the right edge: left of it", desktop(1920, 1080, 1318, 300), kPlot,
     {{664, 300, 642, 496}, {640, 475}, PlotSide::Left}},
    // The first side wins even shrunk: 370 pixels to the right, the minimum height.
    {"centred on 1366x768: right of it, shrunk", centred(1366, 768), kPlot,
     {{996, 173, 370, 296}, {368, 275}, PlotSide::Right}},
    {"centred on 1600x1200: right of it, shrunk keeping the aspect", centred(1600, 1200), kPlot,
     {{1113, 389, 487, 380}, {485, 359}, PlotSide::Right}},
    // The calculator at twice the size on a screen of twice the pixels, the plot and the gap too.
    {"centred at 192 DPI on 2732x1536", centred(2732, 1536, 1202, 821), {{1280, 950}, {640, 550}, kFrame, 2.0},
     {{1991, 357, 741, 571}, {739, 550}, PlotSide::Right}},
    // Too low on the screen to line up with the calculator: as high as it must.
    {"low on a 1366x768 screen: right of it, moved up", desktop(1366, 768, 382, 500), kPlot,
     {{996, 472, 370, 296}, {368, 275}, PlotSide::Right}},
    {"no room beside it: below it", desktop(1024, 1000, 211, 0), kPlot,
     {{211, 433, 642, 496}, {640, 475}, PlotSide::Below}},
    {"no room beside or below it: above it", desktop(1024, 1000, 211, 579), kPlot,
     {{211, 71, 642, 496}, {640, 475}, PlotSide::Above}},
    // A side that holds the own size wins over an earlier one that holds a smaller one.
    {"a side with full room wins over a shrunk one", desktop(1280, 1024, 340, 0), kPlot,
     {{340, 433, 642, 496}, {640, 475}, PlotSide::Below}},
    // No side holds 322x296: over the keys, below the display row, least of it covered.
    {"no room anywhere: the least-covering corner below the display row", centred(800, 600), kPlot,
     {{0, 304, 322, 296}, {320, 275}, PlotSide::OverKeys}},
    {"no room anywhere, high on the screen: a low corner", desktop(800, 540, 99, 0), kPlot,
     {{0, 244, 322, 296}, {320, 275}, PlotSide::OverKeys}},
    // Panels take the screen's edges: the work area counts, not the screen.
    {"a panel on the right: left of it", {{0, 0, 1860, 1080}, {1258, 0, kCalcW, kCalcH}, kDisplayRow}, kPlot,
     {{604, 0, 642, 496}, {640, 475}, PlotSide::Left}},
    {"a panel on top: below it", {{0, 32, 1280, 992}, {340, 32, kCalcW, kCalcH}, 32 + kDisplayRow}, kPlot,
     {{340, 465, 642, 496}, {640, 475}, PlotSide::Below}},
    // Bare X: no frame at all.
    {"no window manager: no frame", {{0, 0, 1280, 1024}, {0, 0, 600, 400}, 84}, {{640, 475}, {320, 275}, {}},
     {{612, 0, 640, 475}, {640, 475}, PlotSide::Right}},
};

TEST(PlotPlacement, BesideTheCalculatorAtItsOwnSizeOrShrunkElseOverTheKeysOnly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const PlotPlacement p = place_plot_window(c.desktop, c.sizes, 0);
        EXPECT_EQ(p.frame, c.expected.frame);
        EXPECT_EQ(p.window, c.expected.window);
        EXPECT_EQ(p.side, c.expected.side);
    }
}

TEST(PlotPlacement, EveryPlotOfACascadeStaysOnTheScreenOffTheCalculatorAndApart) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ScreenRect& screen = c.desktop.screen;
        const PlotPlacement first = place_plot_window(c.desktop, c.sizes, 0);
        PlotPlacement previous = first;
        for (int open = 0; open < kCascadeLength + 2; ++open) {
            SCOPED_TRACE(open);
            const PlotPlacement p = place_plot_window(c.desktop, c.sizes, open);
            // The frame holds the window and its decorations, and the sizes stay those of the first plot.
            EXPECT_EQ(p.frame.width, p.window.width + c.sizes.frame.left + c.sizes.frame.right);
            EXPECT_EQ(p.frame.height, p.window.height + c.sizes.frame.top + c.sizes.frame.bottom);
            EXPECT_EQ(p.window, first.window);
            EXPECT_EQ(p.side, first.side);
            EXPECT_TRUE(inside(p.frame, screen)) << p.frame;
            EXPECT_GE(p.window.width, c.sizes.minimum.width);
            EXPECT_GE(p.window.height, c.sizes.minimum.height);
            if (p.side == PlotSide::OverKeys) {
                EXPECT_GE(p.frame.y, c.desktop.display_row_bottom);
            } else {
                const ScreenRect& calc = c.desktop.calculator;
                const int gap = placement_gap(c.sizes.scale);
                const ScreenRect with_gap{calc.x - gap, calc.y - gap, calc.width + 2 * gap, calc.height + 2 * gap};
                EXPECT_EQ(overlap_area(p.frame, with_gap), 0) << p.frame;
            }
            // Within a round no plot lies exactly on the one before it.
            if (open > 0 && p.frame != first.frame) {
                EXPECT_NE(p.frame, previous.frame);
            }
            previous = p;
        }
    }
}

TEST(PlotPlacement, ACascadeStepsAlongItsSideAndStartsAgainWhenItRunsOut) {
    // Right of a centred calculator on 1366x768 only the way down is free, for more than a round.
    const Desktop d = centred(1366, 768);
    const PlotPlacement first = place_plot_window(d, kPlot, 0);
    for (int open = 1; open < kCascadeLength; ++open) {
        const PlotPlacement p = place_plot_window(d, kPlot, open);
        EXPECT_EQ(p.frame.x, first.frame.x) << open;
        EXPECT_EQ(p.frame.y, first.frame.y + open * kCascadeStep) << open;
    }
    EXPECT_EQ(place_plot_window(d, kPlot, kCascadeLength).frame, first.frame);

    // With room both ways a plot steps away from the calculator and down.
    const Desktop wide = desktop(1920, 1080, 0, 0);
    const ScreenRect w0 = place_plot_window(wide, kPlot, 0).frame;
    const ScreenRect w2 = place_plot_window(wide, kPlot, 2).frame;
    EXPECT_EQ(w2.x, w0.x + 2 * kCascadeStep);
    EXPECT_EQ(w2.y, w0.y + 2 * kCascadeStep);

    // Above the calculator the cascade climbs.
    const Desktop low = desktop(1024, 1000, 211, 579);
    const ScreenRect a0 = place_plot_window(low, kPlot, 0).frame;
    const ScreenRect a1 = place_plot_window(low, kPlot, 1).frame;
    EXPECT_EQ(a1.x, a0.x + kCascadeStep);
    EXPECT_EQ(a1.y, a0.y - kCascadeStep);
    // 71 pixels up and 171 to the right: held at the top while it still moves right, then round.
    EXPECT_EQ(place_plot_window(low, kPlot, 3).frame.y, 0);
    EXPECT_EQ(place_plot_window(low, kPlot, 7).frame, a0);

    // A side exactly as large as the plot: every plot in the one place there is.
    const Desktop tight = desktop(602 + 12 + 642, 496, 0, 0);
    EXPECT_EQ(place_plot_window(tight, kPlot, 3).frame, place_plot_window(tight, kPlot, 0).frame);
}

TEST(PlotPlacement, TheCascadeShowsEveryTitleBarAndGrowsWithTheWindows) {
    // A title bar taller than the step (73 pixels at 192 DPI, as kwin draws it), a
    // thin one at twice the size, and openbox's at 96 DPI.
    const struct {
        const char* name;
        PlotWindowSizes sizes;
        int step;
    } cases[]{
        {"tall title bar", {{1280, 950}, {640, 550}, {2, 2, 73, 2}, 2.0}, 73},
        {"thin title bar at 192 DPI", {{1280, 950}, {640, 550}, {1, 1, 20, 1}, 2.0}, 2 * kCascadeStep},
        {"openbox at 96 DPI", kPlot, kCascadeStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cascade_step(c.sizes), c.step);
        const Desktop d = desktop(5120, 2880, 0, 0, static_cast<int>(kCalcW * c.sizes.scale),
                                  static_cast<int>(kCalcH * c.sizes.scale));
        const ScreenRect first = place_plot_window(d, c.sizes, 0).frame;
        const ScreenRect second = place_plot_window(d, c.sizes, 1).frame;
        // The earlier plot's title bar lies wholly above the later plot's frame.
        EXPECT_GE(second.y - first.y, c.sizes.frame.top);
        EXPECT_EQ(second.y - first.y, c.step);
        EXPECT_EQ(first.x - d.calculator.right(), placement_gap(c.sizes.scale));
    }
}

}  // namespace
}  // namespace calc::plot
