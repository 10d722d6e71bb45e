/**
 * @file test_plot_placement.cpp
 * @brief Where plot windows open: beside the calculator, not over it, and not
 *        on top of each other.
 */
#include "plot_placement.hpp"

#include <gtest/gtest.h>

namespace calc::plot {
namespace {

constexpr int kPlotWidth = 640;
constexpr int kPlotHeight = 480;

TEST(PlotPlacement, TheFirstSideWithRoomWinsAndTheCalculatorStaysFree) {
    /** @brief A calculator position on a screen and where its first plot must open. */
    struct Case {
        const char* name;
        ScreenRect calculator;
        int screen_width, screen_height;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"left edge: right of it", {0, 0, 600, 400}, 1280, 1024, {612, 0, 640, 480}},
        {"right edge: left of it", {680, 100, 600, 400}, 1280, 1024, {28, 100, 640, 480}},
        {"centred: below it", {340, 20, 600, 400}, 1280, 1024, {340, 432, 640, 480}},
        {"centred low: above it", {340, 600, 600, 400}, 1280, 1024, {340, 108, 640, 480}},
        // Centred on a 1280x1024 screen no side has room: the corner that covers the least.
        {"centred: a corner", {340, 312, 600, 400}, 1280, 1024, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = place_plot_window(c.calculator, kPlotWidth, kPlotHeight, c.screen_width,
                                               c.screen_height, 0);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.right(), c.screen_width);
        EXPECT_LE(r.bottom(), c.screen_height);
    }
}

TEST(PlotPlacement, FurtherPlotsCascadeWithoutCoveringTheCalculator) {
    const ScreenRect calculator{0, 0, 600, 400};
    ScreenRect previous = place_plot_window(calculator, kPlotWidth, kPlotHeight, 1920, 1080, 0);
    for (int open = 1; open < kCascadeLength; ++open) {
        const ScreenRect r = place_plot_window(calculator, kPlotWidth, kPlotHeight, 1920, 1080, open);
        EXPECT_EQ(overlap_area(r, calculator), 0) << open;
        EXPECT_GT(r.x, previous.x) << open;
        EXPECT_GT(r.y, previous.y) << open;
        previous = r;
    }
    // A cascade that would reach the calculator stays at the first place instead.
    const ScreenRect tight = place_plot_window({0, 0, 600, 400}, kPlotWidth, kPlotHeight, 1252, 1024, 3);
    EXPECT_EQ(overlap_area(tight, {0, 0, 600, 400}), 0);
}

}  // namespace
}  // namespace calc::plot
