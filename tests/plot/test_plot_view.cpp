/**
 * @file test_plot_view.cpp
 * @brief Tests of pixel mapping and navigation at ordinary and extreme views.
 */
#include "plot_session.hpp"
#include "plot_test_support.hpp"
#include "plot_view.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

namespace {

using calc::plot::PixelRect;
using calc::plot::PlotKey;
using calc::plot::PlotView;
using calc::plot::Point;

// Left, top, width and height, so the right edge is at 620 and the bottom at 390. The expected
// numbers in the tests below depend on these values.
const PixelRect kArea{40, 55, 580, 335};

/// Views that stress the mapping: ordinary, deep zoom far from zero, all of
/// the doubles, and tiny values.
const struct {
    const char* name;
    PlotView view;
} kViews[]{
    {"first view", {{-10, 10}, {-10, 110}}},
    {"deep zoom", {{3.0000001, 3.0000009}, {3.0000001, 3.0000009}}},
    {"all doubles", {{-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}}},
    {"tiny", {{-1e-300, 3e-300}, {1e-305, 2e-305}}},
};

/**
 * @brief A distance relative to an axis's width.
 * @param axis The axis whose width it is measured in.
 * @return |a - b| / width of the axis.
 */
double relative(double a, double b, const calc::plot::Range& axis) {
    // The subtraction is done in long double, since two doubles of opposite sign near the limits
    // can differ by more than DBL_MAX. Dividing by the width lets one tolerance serve views 8e-7
    // wide and views of all doubles.
    return static_cast<double>(std::fabs(static_cast<long double>(a) - b) / calc::plot::span(axis));
}

TEST(PlotView, PixelsAndDataMapBothWaysAtAnyZoom) {
    for (const auto& c : kViews) {
        SCOPED_TRACE(c.name);
        const PlotView& v = c.view;
        // Pixel rows count downwards, so the bottom left corner holds the low end of both axes.
        // The ends must come back exactly, without any rounding from interpolation.
        const Point low = calc::plot::to_data(v, kArea, {kArea.left, kArea.bottom()});
        const Point high = calc::plot::to_data(v, kArea, {kArea.right(), kArea.top});
        EXPECT_EQ(low.x, v.x.lo);
        EXPECT_EQ(low.y, v.y.lo);
        EXPECT_EQ(high.x, v.x.hi);
        EXPECT_EQ(high.y, v.y.hi);
        // The tolerance leaves room for rounding in the deep zoom: doubles near 3 are about
        // 4.4e-16 apart and a column there is 8e-7 / 580 = 1.4e-9 wide, so one double is about
        // 3e-7 of a pixel.
        for (const Point pixel : {Point{41.5, 60.25}, Point{333.0, 200.5}, Point{619.0, 389.0}}) {
            const Point data = calc::plot::to_data(v, kArea, pixel);
            const Point back = calc::plot::to_pixel(v, kArea, data);
            EXPECT_NEAR(back.x, pixel.x, 1e-6);
            EXPECT_NEAR(back.y, pixel.y, 1e-6);
        }
    }
}

TEST(PlotView, WheelZoomKeepsThePointUnderThePointer) {
    for (const auto& c : kViews) {
        for (const double factor : {2.0, 0.5, 1.953125}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(factor));
            const Point pointer{200.5, 300.5};
            const Point before = calc::plot::to_data(c.view, kArea, pointer);
            // A factor above 1 narrows the view and one below 1 widens it: 2 halves both widths,
            // 0.5 doubles them.
            const PlotView zoomed = calc::plot::zoom_about(c.view, kArea, pointer, factor, factor);
            const Point after = calc::plot::to_data(zoomed, kArea, pointer);
            // Zooming out of all doubles stops at their edge, the only case the point may move.
            if (factor < 1 && std::string(c.name) == "all doubles") continue;
            EXPECT_LT(relative(after.x, before.x, zoomed.x), 1e-9);
            EXPECT_LT(relative(after.y, before.y, zoomed.y), 1e-9);
            // Exact up to the rounding of the ends (a few doubles of a deep zoom's width).
            EXPECT_NEAR(static_cast<double>(calc::plot::span(c.view.x) / calc::plot::span(zoomed.x)), factor, 1e-6);
        }
    }
}

// The plot area moves as the y labels take other widths; the point under the
// pointer stays under it all the same, as long as the pointer does not move.
TEST(PlotView, ThePointUnderThePointerStaysThroughAnyNumberOfZooms) {
    const auto xs = plot_test::graph_xs();
    const auto f = [](double x) { return x * x * x / 7 - x; };
    // Each call opens a new session from the same samples, so no run inherits the view or the plot
    // area that an earlier one left behind.
    const auto open = [&] { return calc::plot::PlotSession("X^3/7-X", plot_test::batch(f), xs, plot_test::values(f, xs)); };
    const calc::plot::PlotSession first = open();
    const PixelRect area = first.plot_area();
    // Pixel centres, as pointer events give them: on the curve at x = 2.46, near the edges.
    const double column = std::floor(calc::plot::to_pixel(first.view(), area, {2.46, 0}).x);
    const double row = std::floor(calc::plot::to_pixel(first.view(), area, {2.46, f(2.46)}).y);
    const Point pointers[]{{column + 0.5, row + 0.5}, {area.left + 3.5, area.top + 2.5},
                           {area.right() - 1.5, area.bottom() - 4.5}};
    // Each way pairs a zoom with its inverse, and the same number of steps is taken in both
    // directions.
    const struct {
        const char* name;
        std::function<void(calc::plot::PlotSession&, Point)> in;
        std::function<void(calc::plot::PlotSession&, Point)> out;
        int steps;
    } ways[]{
        {"wheel", [](auto& s, Point p) { s.wheel(p, 1); }, [](auto& s, Point p) { s.wheel(p, -1); }, 50},
        {"keys", [](auto& s, Point p) { s.key(PlotKey::ZoomIn, p); }, [](auto& s, Point p) { s.key(PlotKey::ZoomOut, p); },
         30},
    };
    for (const auto& way : ways) {
        for (const Point pointer : pointers) {
            SCOPED_TRACE(std::string(way.name) + " at " + std::to_string(pointer.x) + ", " + std::to_string(pointer.y));
            calc::plot::PlotSession s = open();
            const Point start = calc::plot::to_data(s.view(), s.plot_area(), pointer);
            // The view and the plot area are read afresh on each call, because both change while
            // zooming. The limit is half a column or row of the current view, so in data units it
            // is strictest when zoomed in.
            const auto drift = [&](const char* when) {
                const Point now = calc::plot::to_data(s.view(), s.plot_area(), pointer);
                const double column_width = static_cast<double>(calc::plot::span(s.view().x)) / s.plot_area().width;
                const double row_height = static_cast<double>(calc::plot::span(s.view().y)) / s.plot_area().height;
                EXPECT_LT(std::fabs(now.x - start.x), column_width / 2) << when;
                EXPECT_LT(std::fabs(now.y - start.y), row_height / 2) << when;
            };
            for (int i = 0; i < way.steps; ++i) way.in(s, pointer);
            drift("zoomed in");
            for (int i = 0; i < way.steps; ++i) way.out(s, pointer);
            drift("zoomed out again");
        }
    }
}

TEST(PlotView, ZoomAndPanStopAtTheLimitsOfDoubles) {
    PlotView v{{2.9, 3.1}, {-1, 1}};
    const Point pointer{300.5, 200.5};
    const Point target = calc::plot::to_data(v, kArea, pointer);
    // Without a limit, 400 doublings would shrink the x width of 0.2 to about 8e-122, far below
    // the gap of 4.4e-16 between doubles near 3, and all columns would share one x.
    for (int i = 0; i < 400; ++i) v = calc::plot::zoom_about(v, kArea, pointer, 2.0, 2.0);
    // Every pixel column still has its own x, several doubles apart.
    for (double px = kArea.left; px < kArea.right(); px += 1.0) {
        const double a = calc::plot::to_data(v, kArea, {px, 0}).x;
        const double b = calc::plot::to_data(v, kArea, {px + 1.0, 0}).x;
        ASSERT_GT(b, a);
        EXPECT_GE(b - a, 4 * (std::nextafter(a, DBL_MAX) - a));
    }
    // At the limit a further zoom must return the identical view. A view that still crept sideways
    // would lose the target checked below.
    const PlotView stuck = calc::plot::zoom_about(v, kArea, pointer, 2.0, 2.0);
    EXPECT_EQ(stuck, v);
    EXPECT_TRUE(v.x.lo < target.x && v.x.hi > target.x && v.y.lo < target.y && v.y.hi > target.y);

    // The x view is at least 580 * 4 * 4.4e-16 = 1e-12 wide here, so about 1,065 doublings reach
    // all doubles. The remaining steps show that the view then stays there.
    for (int i = 0; i < 4000; ++i) v = calc::plot::zoom_about(v, kArea, pointer, 0.5, 0.5);
    EXPECT_EQ(v, (PlotView{{-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}}));

    PlotView far{{0, 1e307}, {-1, 1}};
    // One pan of a million pixels is about 1,724 view widths, or 1.7e310, so the first already
    // hits the edge. The view has to stop there with its width kept, not be squeezed against it.
    // The width tolerance of 1e293 is about five gaps between doubles of that size.
    for (int i = 0; i < 100; ++i) far = calc::plot::pan_by(far, kArea, -1e6, 0);
    EXPECT_EQ(far.x.hi, DBL_MAX);
    EXPECT_NEAR(static_cast<double>(calc::plot::span(far.x)), 1e307, 1e293);
}

TEST(PlotView, DragMovesTheContentWithThePointer) {
    const PlotView v{{-10, 10}, {-10, 110}};
    const Point grabbed{100.5, 150.5};
    const Point under = calc::plot::to_data(v, kArea, grabbed);
    // The view moves against the drag: 37 pixels to the right lower the x range by 37 / 580 * 20 =
    // 1.28, and 21 pixels up lower the y range by 21 / 335 * 120 = 7.52.
    const PlotView moved = calc::plot::pan_by(v, kArea, 37, -21);
    const Point now = calc::plot::to_data(moved, kArea, {grabbed.x + 37, grabbed.y - 21});
    EXPECT_NEAR(now.x, under.x, 1e-12);
    EXPECT_NEAR(now.y, under.y, 1e-12);
}

TEST(PlotView, RubberBandZoomsToItsRectangleUnlessItIsAClick) {
    const PlotView v{{-10, 10}, {-10, 110}};
    // One short side is enough to make a band a click, however long the other is: this one is 3
    // pixels wide and 200 high, the next 200 wide and 4 high.
    EXPECT_FALSE(calc::plot::zoom_to_rect(v, kArea, {100, 100}, {103, 300}).has_value());
    EXPECT_FALSE(calc::plot::zoom_to_rect(v, kArea, {100, 100}, {300, 104}).has_value());

    // This band is dragged from the lower right to the upper left, so its corners must be sorted
    // first. Its columns 185 and 330 lie a quarter and half of the way across, which gives x from
    // -5 to 0.
    const auto band = calc::plot::zoom_to_rect(v, kArea, {330, 300}, {185, 125});
    ASSERT_TRUE(band.has_value());
    const Point corner_low = calc::plot::to_data(v, kArea, {185, 300});
    const Point corner_high = calc::plot::to_data(v, kArea, {330, 125});
    EXPECT_DOUBLE_EQ(band->x.lo, corner_low.x);
    EXPECT_DOUBLE_EQ(band->x.hi, corner_high.x);
    EXPECT_DOUBLE_EQ(band->y.lo, corner_low.y);
    EXPECT_DOUBLE_EQ(band->y.hi, corner_high.y);

    // A band dragged past the plot area ends at its edge.
    const auto past = calc::plot::zoom_to_rect(v, kArea, {0, 0}, {1000, 1000});
    ASSERT_TRUE(past.has_value());
    EXPECT_DOUBLE_EQ(past->x.lo, -10);
    EXPECT_DOUBLE_EQ(past->x.hi, 10);
}

// With no pointer given, zooming keeps the centre and changes the widths by 1.5: y is 120 wide
// about 50, so zooming in gives 80, from 10 to 90, and zooming out gives 180, from -40 to 140. A
// pan shifts by a tenth of the width, 2 in x and 12 in y.
TEST(PlotView, KeysZoomAboutTheCentreAndPanByATenth) {
    const PlotView v{{-10, 10}, {-10, 110}};
    const struct {
        PlotKey key;
        PlotView expected;
    } cases[]{
        {PlotKey::ZoomIn, {{-20.0 / 3, 20.0 / 3}, {10, 90}}},
        {PlotKey::ZoomOut, {{-15, 15}, {-40, 140}}},
        {PlotKey::PanLeft, {{-12, 8}, {-10, 110}}},
        {PlotKey::PanRight, {{-8, 12}, {-10, 110}}},
        {PlotKey::PanUp, {{-10, 10}, {2, 122}}},
        {PlotKey::PanDown, {{-10, 10}, {-22, 98}}},
    };
    for (const auto& c : cases) {
        const PlotView got = calc::plot::key_step(v, kArea, c.key);
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_NEAR(got.x.lo, c.expected.x.lo, 1e-12);
        EXPECT_NEAR(got.x.hi, c.expected.x.hi, 1e-12);
        EXPECT_NEAR(got.y.lo, c.expected.y.lo, 1e-12);
        EXPECT_NEAR(got.y.hi, c.expected.y.hi, 1e-12);
    }
}

TEST(PlotView, ClampingRepairsViewsThatCannotBeDrawn) {
    const PlotView reversed = calc::plot::clamp_view({{5, -5}, {1, -1}}, kArea);
    EXPECT_EQ(reversed.x.lo, -5);
    EXPECT_EQ(reversed.x.hi, 5);
    EXPECT_EQ(reversed.y.lo, -1);

    // An axis with equal ends is opened on both sides of its value. The amount has to grow with
    // the value: doubles near 1e300 are about 1.5e284 apart, so adding 1 would change nothing.
    const PlotView flat = calc::plot::clamp_view({{3, 3}, {1e300, 1e300}}, kArea);
    EXPECT_LT(flat.x.lo, 3);
    EXPECT_GT(flat.x.hi, 3);
    EXPECT_LT(flat.y.lo, 1e300);
    EXPECT_GT(flat.y.hi, 1e300);

    // At the limits of doubles there is room on one side only, so the outer end stays put and the
    // other moves inwards.
    const PlotView edge = calc::plot::clamp_view({{DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}}, kArea);
    EXPECT_EQ(edge.x.hi, DBL_MAX);
    EXPECT_LT(edge.x.lo, DBL_MAX);
    EXPECT_EQ(edge.y.lo, -DBL_MAX);
    EXPECT_GT(edge.y.hi, -DBL_MAX);
}

} // namespace
