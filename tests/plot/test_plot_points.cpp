/**
 * @file test_plot_points.cpp
 * @brief Tests of the zeros, minima, maxima and y-intercept found for a view,
 *        on formulas evaluated by the engine as the Graph key does.
 */
#include "plot_points.hpp"

#include "graph_command.hpp"
#include "plot_readout.hpp"
#include "plot_sampling.hpp"
#include "plot_session.hpp"
#include "plot_test_support.hpp"
#include "theme.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using calc::plot::PixelRect;
using calc::plot::PlotView;
using calc::plot::PointOfInterest;

/// The plot area of the first window (640 × 440).
constexpr PixelRect kArea{40, 55, 580, 335};

/**
 * @brief The points of a formula in a view, with the curve found as the plot finds it.
 * @param formula The display text.
 * @param view The view; none for the first view from the Graph key's samples.
 */
std::vector<PointOfInterest> points_of(const std::string& formula, const std::optional<PlotView>& view) {
    const calc::GraphOutcome graph = calc::prepare_graph(formula);
    EXPECT_FALSE(graph.failure.has_value()) << formula;
    const calc::plot::PlotFormula f = plot_test::formula(graph);
    calc::plot::Allowance allowance(plot_test::kNoDeadline);
    if (view) return calc::plot::find_points(f, calc::plot::sample_view(f, *view, kArea, allowance), view->x, allowance).points;
    const auto first = calc::plot::initial_view(graph.xs, graph.ys);
    EXPECT_TRUE(first.has_value()) << formula;
    const auto curve = calc::plot::refine_curve(f, graph.xs, graph.ys, *first, kArea, allowance);
    return calc::plot::find_points(f, curve, first->x, allowance).points;
}

/**
 * @brief A point as expected: its names, where it is and its value.
 */
struct Expected {
    std::string name; ///< point_name() of the point.
    double x;         ///< Its x: exact for an intercept, within an ulp for a zero that crosses.
    double y;         ///< f(x).
};

/**
 * @brief Whether a found point is where it should be, as closely as doubles allow.
 * @param found The point found.
 * @param want The point expected.
 * @return Success or a message.
 */
testing::AssertionResult near(const PointOfInterest& found, const Expected& want) {
    const std::string name = calc::plot::point_name(found);
    if (name != want.name) return testing::AssertionFailure() << name << " instead of " << want.name;
    const bool turn = found.is(calc::plot::PointKind::Minimum) || found.is(calc::plot::PointKind::Maximum);
    if (!turn) {
        // A zero is one of the two doubles around the change of sign; an intercept is at 0.
        const bool within_ulp = found.x == want.x || std::nextafter(found.x, want.x) == want.x;
        if (!within_ulp) return testing::AssertionFailure() << name << " at " << found.x << " not " << want.x;
        return testing::AssertionSuccess();
    }
    // A smooth extremum's x is only as sharp as f's rounding lets it be.
    if (std::fabs(found.x - want.x) > std::max(1e-7 * std::fabs(want.x), 1e-9)) {
        return testing::AssertionFailure() << name << " at " << found.x << " not " << want.x;
    }
    // A turn that touches zero is 0 to within f's rounding (X^2-6*X+9 is -1.8e-15 or 0 near 3).
    if (std::fabs(found.y - want.y) > (want.y == 0 ? 1e-14 : 1e-12 * std::fabs(want.y))) {
        return testing::AssertionFailure() << name << " value " << found.y << " not " << want.y;
    }
    return testing::AssertionSuccess();
}

TEST(PlotPoints, ZerosTurnsAndInterceptOfEachFormula) {
    const PlotView right_half{{0.5, 10}, {-5, 100}};
    const struct {
        std::string formula;
        std::optional<PlotView> view;
        std::vector<Expected> points;
    } cases[]{
        {"X^2-2",
         {},
         {{"zero", -1.4142135623730951, 0},
          {"minimum, y-intercept", 0, -2},
          {"zero", 1.4142135623730951, 0}}},
        {"X^3-X",
         {},
         {{"zero", -1, 0},
          {"maximum", -0.5773502691896258, 0.3849001794597505},
          {"zero, y-intercept", 0, 0},
          {"minimum", 0.5773502691896258, -0.3849001794597505},
          {"zero", 1, 0}}},
        {"(X-3)^2+1", {}, {{"y-intercept", 0, 10}, {"minimum", 3, 1}}},
        // Touches zero without crossing: the minimum is the zero.
        {"(X-3)^2", {}, {{"y-intercept", 0, 9}, {"zero, minimum", 3, 0}}},
        {"X^2-6*X+9", {}, {{"y-intercept", 0, 9}, {"zero, minimum", 3, 0}}},
        // A hair above zero is no zero.
        {"(X-3)^2+1/10^20", {}, {{"y-intercept", 0, 9}, {"minimum", 3, 1e-20}}},
        // Near the intercept but not on it.
        {"(X-1/1000)^2+1", {}, {{"y-intercept", 0, 1.000001}, {"minimum", 0.001, 1}}},
        // |x|: a corner, no smooth turn.
        {"2√(X^2)", {}, {{"zero, minimum, y-intercept", 0, 0}}},
        // An inflection is no turn.
        {"X^3", {}, {{"zero, y-intercept", 0, 0}}},
        // Neither the sign change nor the turn across the pole counts.
        {"1/(X-1)", {}, {{"y-intercept", 0, -1}}},
        // Steps: constant stretches and jumps.
        {"X//1", {}, {{"y-intercept", 0, 0}}},
        {"5", {}, {{"y-intercept", 0, 5}}},
        // The minimum at 0 and the zero at -√2 have left the view.
        {"X^2-2", right_half, {{"zero", 1.4142135623730951, 0}}},
        // Twenty-one turns at the first view; two hundred further out are a cloud, marked not at all.
        {"(X-2*(X//2)-1)^2", PlotView{{-100, 100}, {-1, 2}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto found = points_of(c.formula, c.view);
        ASSERT_EQ(found.size(), c.points.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(near(found[i], c.points[i])) << "point " << i;
    }
}

/**
 * @brief Pixels in a box around a position whose colour is near the rings' colour.
 * @param at The centre, in image pixels.
 * @return Their count.
 */
int ring_pixels(const calc::plot::PlotImage& img, calc::plot::Point at) {
    constexpr auto mark = calc::theme::kPointMark;
    int count = 0;
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
            const auto c = plot_test::pixel(img, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            count += std::abs(c.red - mark.red) + std::abs(c.green - mark.green) + std::abs(c.blue - mark.blue) < 60;
        }
    }
    return count;
}

TEST(PlotPoints, SessionRingsThePointsAndTheTraceSnapsToThem) {
    const calc::GraphOutcome graph = calc::prepare_graph("X^3-X");
    calc::plot::PlotSession session("X^3-X", plot_test::formula(graph), graph.xs, graph.ys);
    session.show(PlotView{{-2, 2}, {-1, 1}});
    plot_test::save_png(session.renderer(), "points");
    const PixelRect area = session.plot_area();
    ASSERT_EQ(session.points().size(), 5U);
    for (const PointOfInterest& p : session.points()) {
        const auto at = calc::plot::to_pixel(session.view(), area, {p.x, p.y});
        EXPECT_GE(ring_pixels(session.image(), at), 6) << calc::plot::point_name(p);
        // A few pixels off, the marker sits on the point and the read-out names it.
        EXPECT_EQ(session.trace({at.x + 3, at.y - 3}), calc::plot::point_readout(p).text);
    }
    // Elsewhere on the curve: no ring, and an ordinary read-out.
    const auto plain = calc::plot::to_pixel(session.view(), area, {0.3, 0.3 * 0.3 * 0.3 - 0.3});
    EXPECT_EQ(ring_pixels(session.image(), plain), 0);
    EXPECT_EQ(session.trace(plain)->rfind("x = 0.30", 0), 0U);
}

} // namespace
