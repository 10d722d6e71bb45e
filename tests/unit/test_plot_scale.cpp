/**
 * @file test_plot_scale.cpp
 * @brief Tests of the plot's axis ranges and of clipping the curve to the view.
 */
#include "plot_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/**
 * @brief The graph key's 1000 abscissas from -10 to 10.
 * @return The samples, the last exactly 10.
 */
std::vector<double> samples() {
    std::vector<double> xs(1000);
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -10.0 + static_cast<double>(k) * 20.0 / 999.0;
    xs.back() = 10.0;
    return xs;
}

/**
 * @brief A function applied to every sample.
 * @param f The function.
 * @return Its values.
 */
std::vector<double> values(const std::function<double(double)>& f) {
    std::vector<double> ys;
    for (const double x : samples()) ys.push_back(f(x));
    return ys;
}

/// One curve and the y axis expected for it.
struct RangeCase {
    std::string name;                      ///< What the curve is.
    std::function<double(double)> f;       ///< The curve.
    double min;                            ///< Expected lower end.
    double max;                            ///< Expected upper end.
    double step;                           ///< Expected tick step.
};

TEST(PlotScale, YRangeFollowsTheBulkWithRoundTicks) {
    const std::vector<RangeCase> cases{
        // No outliers: the whole parabola is shown, with a margin of one tick.
        {"x^2", [](double x) { return x * x; }, -10.0, 110.0, 10.0},
        {"x", [](double x) { return x; }, -12.0, 12.0, 2.0},
        {"2^x", [](double x) { return std::pow(2.0, x); }, -200.0, 1200.0, 200.0},
        // Poles: the branches are scaled by their bulk, not by the spikes at +-100.
        {"1/x", [](double x) { return 1.0 / x; }, -6.0, 6.0, 1.0},
        {"1/(x-1)", [](double x) { return 1.0 / (x - 1.0); }, -6.0, 6.0, 1.0},
        // Constants get a range around their value.
        {"5", [](double) { return 5.0; }, 4.0, 6.0, 0.2},
        {"0", [](double) { return 0.0; }, -1.0, 1.0, 0.2},
        {"-3000", [](double) { return -3000.0; }, -3100.0, -2900.0, 20.0},
        // Invalid samples are ignored, not drawn into the range.
        {"sqrt x", [](double x) { return std::sqrt(x); }, -0.5, 3.5, 0.5},
        {"5 with gaps", [](double x) { return x > 0.0 ? kInf : x < -5 ? kNaN : 5.0; }, 4.0, 6.0, 0.2},
    };
    for (const auto& c : cases) {
        const auto range = calc::choose_y_range(values(c.f));
        ASSERT_TRUE(range.has_value()) << c.name;
        EXPECT_NEAR(range->min, c.min, 1e-9) << c.name;
        EXPECT_NEAR(range->max, c.max, 1e-9) << c.name;
        EXPECT_NEAR(range->step, c.step, 1e-12) << c.name;
    }
}

TEST(PlotScale, NothingFiniteMeansNothingToDraw) {
    EXPECT_FALSE(calc::choose_y_range(std::vector<double>{}).has_value());
    EXPECT_FALSE(calc::choose_y_range(std::vector<double>{kNaN, kInf, -kInf}).has_value());
    EXPECT_FALSE(calc::choose_y_range(values([](double) { return kNaN; })).has_value());
}

TEST(PlotScale, HugeValuesStillGiveAFiniteAxis) {
    const auto range = calc::choose_y_range(std::vector<double>{-1.7e308, 0.0, 1.7e308});
    ASSERT_TRUE(range.has_value());
    EXPECT_TRUE(std::isfinite(range->min) && std::isfinite(range->max) && range->step > 0.0);
    EXPECT_LT(range->min, 0.0);
    EXPECT_GT(range->max, 0.0);
}

TEST(PlotScale, NiceAxisHasRoundEnds) {
    const struct {
        double lo, hi, min, max, step;
    } cases[]{
        {-10.0, 10.0, -10.0, 10.0, 2.0},
        {0.0, 10.0, 0.0, 10.0, 1.0},
        {0.1, 0.3, 0.1, 0.3, 0.02},
        {1.23, 4.56, 1.0, 5.0, 0.5},
        {-0.004, 0.013, -0.004, 0.014, 0.002},
    };
    for (const auto& c : cases) {
        const auto axis = calc::nice_axis(c.lo, c.hi);
        EXPECT_NEAR(axis.min, c.min, 1e-12) << c.lo << ".." << c.hi;
        EXPECT_NEAR(axis.max, c.max, 1e-12) << c.lo << ".." << c.hi;
        EXPECT_NEAR(axis.step, c.step, 1e-15) << c.lo << ".." << c.hi;
    }
}

/// A series, a view and the segments expected from clipping.
struct ClipCase {
    std::string name;                           ///< What is being clipped.
    std::vector<double> xs;                     ///< Abscissas.
    std::vector<double> ys;                     ///< Ordinates.
    calc::PlotView view;                        ///< Visible rectangle.
    std::vector<calc::PlotSegment> expected;    ///< Segments after clipping.
};

TEST(PlotScale, ClippingCutsAtEdgesAndBreaksAtInvalidSamples) {
    const calc::PlotView unit{{-10.0, 10.0, 2.0}, {-1.0, 1.0, 0.2}};
    const calc::PlotView zoom{{0.0, 1.0, 0.1}, {-1.0, 1.0, 0.2}};
    const std::vector<ClipCase> cases{
        {"all inside", {0, 1, 2}, {0, 0.5, 0}, unit, {{{0, 0}, {1, 0.5}, {2, 0}}}},
        {"nan breaks", {0, 1, 2, 3}, {0, kNaN, 0, 0.5}, unit, {{{0, 0}}, {{2, 0}, {3, 0.5}}}},
        {"inf breaks", {0, 1, 2}, {0, kInf, 0}, unit, {{{0, 0}}, {{2, 0}}}},
        {"nan abscissa breaks", {0, kNaN, 2, 3}, {0, 0, 0, 0}, unit, {{{0, 0}}, {{2, 0}, {3, 0}}}},
        {"leaves at top", {0, 1}, {0, 3}, unit, {{{0, 0}, {1.0 / 3.0, 1}}}},
        {"enters at top", {0, 1}, {3, 0}, unit, {{{2.0 / 3.0, 1}, {1, 0}}}},
        {"leaves and returns", {0, 1, 2, 3}, {0, 3, 3, 0}, unit,
         {{{0, 0}, {1.0 / 3.0, 1}}, {{2.0 + 2.0 / 3.0, 1}, {3, 0}}}},
        {"steep through", {0, 1, 2}, {-5, 0, 5}, unit, {{{0.8, -1}, {1, 0}, {1.2, 1}}}},
        {"pole jump not joined", {0, 1, 2, 3}, {0.5, -5, 5, 0.5}, unit,
         {{{0, 0.5}, {1.5 / 5.5, -1}}, {{2.0 + 4.0 / 4.5, 1}, {3, 0.5}}}},
        {"never visible", {0, 1}, {5, 7}, unit, {}},
        {"zoom cuts x", {-1, 2}, {0, 0}, zoom, {{{0, 0}, {1, 0}}}},
        {"zoom corner", {-1, 1}, {-3, 1}, zoom, {{{0, -1}, {1, 1}}}},
    };
    for (const auto& c : cases) {
        const auto got = calc::clip_series(c.xs, c.ys, c.view);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t s = 0; s < got.size(); ++s) {
            ASSERT_EQ(got[s].size(), c.expected[s].size()) << c.name << " segment " << s;
            for (std::size_t p = 0; p < got[s].size(); ++p) {
                EXPECT_NEAR(got[s][p].x, c.expected[s][p].x, 1e-12) << c.name << " " << s << "/" << p;
                EXPECT_NEAR(got[s][p].y, c.expected[s][p].y, 1e-12) << c.name << " " << s << "/" << p;
            }
        }
    }
}

TEST(PlotScale, PoleGivesTwoBranchesEndingAtTheEdges) {
    const auto xs = samples();
    const auto ys = values([](double x) { return 1.0 / x; });
    const auto range = calc::choose_y_range(ys);
    ASSERT_TRUE(range.has_value());
    const calc::PlotView view{{-10.0, 10.0, 2.0}, *range};
    const auto segments = calc::clip_series(xs, ys, view);
    ASSERT_EQ(segments.size(), 2U);
    for (const auto& segment : segments) {
        for (const auto& p : segment) {
            EXPECT_TRUE(p.x >= view.x.min && p.x <= view.x.max && p.y >= view.y.min && p.y <= view.y.max);
        }
    }
    EXPECT_DOUBLE_EQ(segments[0].back().y, view.y.min);
    EXPECT_DOUBLE_EQ(segments[1].front().y, view.y.max);
    EXPECT_DOUBLE_EQ(segments[0].front().x, -10.0);
    EXPECT_DOUBLE_EQ(segments[1].back().x, 10.0);
}

} // namespace

namespace {

/**
 * @brief Largest distance in pixels from any original point to the kept polyline.
 * @param original The polyline before simplifying.
 * @param kept The polyline after.
 * @param sx Pixels per x unit.
 * @param sy Pixels per y unit.
 * @return The distance.
 */
double worst_gap(const calc::PlotSegment& original, const calc::PlotSegment& kept, double sx, double sy) {
    double worst = 0.0;
    for (const auto& p : original) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            const double ax = kept[i].x * sx, ay = kept[i].y * sy;
            const double bx = kept[i + 1].x * sx, by = kept[i + 1].y * sy;
            const double px = p.x * sx, py = p.y * sy;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            const double t = len2 > 0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(ax + t * (bx - ax) - px, ay + t * (by - ay) - py));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(PlotScale, SimplifyingKeepsTheShapeWithinTolerance) {
    const auto xs = samples();
    const auto curve = [&](const std::function<double(double)>& f) {
        calc::PlotSegment s;
        for (const double x : xs) s.push_back({x, f(x)});
        return s;
    };
    const struct {
        std::string name;
        calc::PlotSegment segment;
        double sx, sy;
        std::size_t at_most;   // points kept, upper bound
        std::size_t at_least;  // points kept, lower bound
    } cases[]{
        {"straight line", curve([](double x) { return 3 * x + 1; }), 23.5, 3.7, 2, 2},
        {"parabola on a 470x440 plot", curve([](double x) { return x * x; }), 23.5, 3.7, 150, 10},
        {"sharp peak", {{0, 0}, {1, 10}, {2, 0}}, 10, 10, 3, 3},
        {"two points", {{0, 0}, {1, 1}}, 10, 10, 2, 2},
        {"one point", {{0, 0}}, 10, 10, 1, 1},
        {"back and forth", {{0, 0}, {10, 0}, {0, 0.01}}, 10, 10, 3, 3},
    };
    for (const auto& c : cases) {
        const auto kept = calc::simplify_segment(c.segment, c.sx, c.sy, 0.25);
        EXPECT_LE(kept.size(), c.at_most) << c.name;
        EXPECT_GE(kept.size(), c.at_least) << c.name;
        EXPECT_DOUBLE_EQ(kept.front().x, c.segment.front().x) << c.name;
        EXPECT_DOUBLE_EQ(kept.back().x, c.segment.back().x) << c.name;
        if (kept.size() > 1) {
            EXPECT_LE(worst_gap(c.segment, kept, c.sx, c.sy), 0.25 + 1e-9) << c.name;
        }
    }
}

} // namespace
