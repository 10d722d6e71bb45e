/**
 * @file test_plot_sampling.cpp
 * @brief Tests of the first view's ranges, batched sampling, the continuity
 *        bisection, and errors thrown by the formula.
 */
#include "plot_sampling.hpp"
#include "plot_session.hpp"
#include "plot_test_support.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using calc::plot::Curve;
using calc::plot::PixelRect;
using calc::plot::PlotView;
using plot_test::batch;
using plot_test::graph_xs;
using plot_test::values;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const PixelRect kArea{40, 55, 580, 335};

TEST(PlotSampling, FirstViewFollowsTheBulkOfTheSamples) {
    const struct {
        const char* name;
        std::function<double(double)> f;
        double lo, hi;
    } cases[]{
        {"x^2", [](double x) { return x * x; }, -10, 110},
        {"1/x", [](double x) { return 1 / x; }, -6, 6},
        {"1/(x-1)", [](double x) { return 1 / (x - 1); }, -6, 6},
        {"5", [](double) { return 5.0; }, 4, 6},
        {"0", [](double) { return 0.0; }, -1, 1},
        {"-3000", [](double) { return -3000.0; }, -3100, -2900},
        {"sqrt x", [](double x) { return std::sqrt(x); }, -0.5, 3.5},
        {"5 with gaps", [](double x) { return x > 0 ? kInf : x < -5 ? kNaN : 5.0; }, 4, 6},
        {"10^307 x, not clamped", [](double x) { return 1e307 * x; }, -1.2e308, 1.2e308},
        {"largest double", [](double) { return DBL_MAX; }, 1.68e308, DBL_MAX},
    };
    const auto xs = graph_xs();
    for (const auto& c : cases) {
        const auto view = calc::plot::initial_view(xs, values(c.f, xs));
        ASSERT_TRUE(view.has_value()) << c.name;
        EXPECT_EQ(view->x.lo, -10) << c.name;
        EXPECT_EQ(view->x.hi, 10) << c.name;
        EXPECT_NEAR(view->y.lo, c.lo, 1e-9 * std::max(1.0, std::fabs(c.lo))) << c.name;
        EXPECT_NEAR(view->y.hi, c.hi, 1e-9 * std::max(1.0, std::fabs(c.hi))) << c.name;
    }
    EXPECT_FALSE(calc::plot::initial_view(xs, values([](double) { return kNaN; }, xs)).has_value());
    EXPECT_FALSE(calc::plot::initial_view(xs, std::vector<double>(xs.size(), -kInf)).has_value());
}

TEST(PlotSampling, EvaluatesInBatchesNeverPointByPoint) {
    const struct {
        const char* name;
        std::function<double(double)> f;
    } cases[]{
        {"1/x", [](double x) { return 1 / x; }},
        {"floor", [](double x) { return std::floor(x); }},
        {"sin 50x", [](double x) { return std::sin(50 * x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
    };
    const PlotView view{{-10, 10}, {-2, 2}};
    for (const auto& c : cases) {
        int calls = 0;
        std::vector<std::size_t> sizes;
        const calc::plot::PlotFunction f = [&](std::span<const double> xs, std::span<double> ys) {
            ++calls;
            sizes.push_back(xs.size());
            for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = c.f(xs[i]);
        };
        const Curve curve = calc::plot::sample_view(f, view, kArea, plot_test::kNoDeadline);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), 580U * calc::plot::kSamplesPerColumn + 1) << c.name;
        EXPECT_LE(calls, 1 + calc::plot::kMaxRefinePasses) << c.name;
        EXPECT_GT(curve.xs.size(), 1000U) << c.name;
    }
}

/**
 * @brief Where a curve breaks: for each run of non-finite values, the
 *        abscissas of the finite points on either side.
 * @return The pairs (last x before, first x after).
 */
std::vector<std::pair<double, double>> breaks(const Curve& c) {
    std::vector<std::pair<double, double>> out;
    std::size_t i = 0;
    while (i < c.ys.size()) {
        if (std::isfinite(c.ys[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < c.ys.size() && !std::isfinite(c.ys[j])) ++j;
        if (i > 0 && j < c.ys.size()) out.emplace_back(c.xs[i - 1], c.xs[j]);
        i = j;
    }
    return out;
}

TEST(PlotSampling, BreaksExactlyWherePolesAndJumpsAre) {
    const struct {
        const char* name;
        std::function<double(double)> f;
        PlotView view;
        std::vector<double> at;  // where the function breaks within the view
    } cases[]{
        {"1/x", [](double x) { return 1 / x; }, {{-10, 10}, {-6, 6}}, {0}},
        {"1/(x-1)", [](double x) { return 1 / (x - 1); }, {{-10, 10}, {-6, 6}}, {1}},
        {"floor", [](double x) { return std::floor(x); }, {{-3.3, 2.7}, {-5, 5}}, {-3, -2, -1, 0, 1, 2}},
        {"tan", [](double x) { return std::tan(x); }, {{-4, 4}, {-5, 5}},
         {-std::numbers::pi / 2, std::numbers::pi / 2}},
        {"1000x at deep zoom", [](double x) { return 1000 * x; }, {{-0.01, 0.01}, {-1, 1}}, {}},
        {"steep but continuous", [](double x) { return std::tanh(1e6 * (x - 0.5)); }, {{-1, 1}, {-2, 2}}, {}},
        {"1e20 (x - 3), steeper than doubles", [](double x) { return 1e20 * (x - 3); }, {{2, 4}, {-1, 1}}, {}},
        {"x in a deep zoom", [](double x) { return x; }, {{3.0000001, 3.0000009}, {3.0000001, 3.0000009}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Curve curve = calc::plot::sample_view(batch(c.f), c.view, kArea, plot_test::kNoDeadline);
        const auto found = breaks(curve);
        ASSERT_EQ(found.size(), c.at.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            const auto [before, after] = found[k];
            EXPECT_LE(before, c.at[k]);
            EXPECT_GE(after, c.at[k]);
            // Pinned down to a few doubles, unless the curve has left the view on both sides already.
            const bool tight = after - before < 1e-12 * std::max(1.0, std::fabs(c.at[k]));
            const auto outside = [&](double x) { return std::fabs(c.f(x)) > c.view.y.hi; };
            EXPECT_TRUE(tight || (outside(before) && outside(after))) << before << " .. " << after;
        }
    }
}

/**
 * @brief Counts the joined segments of a curve that cross a jump of a step
 *        function: a vertical line drawn where the function has none.
 * @param step Which step an abscissa lies on.
 * @return The number of such segments.
 */
int false_joins(const Curve& c, const std::function<double(double)>& step) {
    int joins = 0;
    for (std::size_t i = 1; i < c.xs.size(); ++i) {
        if (std::isfinite(c.ys[i - 1]) && std::isfinite(c.ys[i])) joins += step(c.xs[i - 1]) != step(c.xs[i]);
    }
    return joins;
}

TEST(PlotSampling, ASlowFormulaStopsAtTheTimeBudgetWithTheStepsRight) {
    // X//1 needs 65 calls to pin its 20 jumps down; at 4 ms a call that is far beyond the budget.
    constexpr auto kCallTime = std::chrono::milliseconds(4);
    static std::chrono::steady_clock::time_point clock{};  // only the formula's calls move it
    int calls = 0;
    const calc::plot::PlotFunction slow = [&](std::span<const double> xs, std::span<double> ys) {
        ++calls;
        clock += kCallTime;
        for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = std::floor(xs[i]);
    };
    calc::plot::WorkBudget budget;
    budget.time = std::chrono::milliseconds(50);
    budget.now = [] { return clock; };
    const Curve curve = calc::plot::sample_view(slow, {{-10, 10}, {-11, 11}}, kArea, budget);
    // The samples end at 4 ms; levels start at 4, 8, ..., 48 ms, and none at 52.
    EXPECT_EQ(calls, 13);
    // Every jump is a break that holds its integer, and no line joins two steps.
    const auto found = breaks(curve);
    ASSERT_EQ(found.size(), 20U);
    for (std::size_t k = 0; k < found.size(); ++k) {
        EXPECT_LT(found[k].first, -9.0 + static_cast<double>(k));
        EXPECT_GE(found[k].second, -9.0 + static_cast<double>(k));
    }
    EXPECT_EQ(false_joins(curve, [](double x) { return std::floor(x); }), 0);
}

TEST(PlotSampling, ThousandsOfJumpsStayWithinThePointBudget) {
    // A square wave with 2000 jumps in view, each one bisected to the resolution of doubles without a budget.
    const auto wave = [](double x) { return std::fmod(std::floor(100 * x), 2.0) == 0 ? 0.0 : 1.0; };
    const struct {
        const char* name;
        std::size_t points_per_sample;
    } budgets[]{{"default", calc::plot::WorkBudget{}.points_per_sample}, {"tight", 1}};
    for (const auto& b : budgets) {
        SCOPED_TRACE(b.name);
        std::size_t points = 0;
        const calc::plot::PlotFunction f = [&](std::span<const double> xs, std::span<double> ys) {
            points += xs.size();
            for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = wave(xs[i]);
        };
        const std::size_t samples = 580 * calc::plot::kSamplesPerColumn + 1;
        const Curve curve = calc::plot::sample_view(f, {{-10, 10}, {-1, 2}}, kArea,
                                                    {b.points_per_sample, std::chrono::hours(1)});
        EXPECT_LE(points, samples + b.points_per_sample * samples);
        EXPECT_EQ(false_joins(curve, wave), 0);
    }
}

TEST(PlotSampling, CurveEndsAtTheEdgeOfWhereItIsDefined) {
    const PlotView view{{-10, 10}, {-0.5, 3.5}};
    const Curve curve = calc::plot::sample_view(batch([](double x) { return std::sqrt(x); }), view, kArea);
    std::size_t first = 0;
    while (first < curve.ys.size() && !std::isfinite(curve.ys[first])) ++first;
    ASSERT_LT(first, curve.ys.size());
    // Within a sixteenth of a pixel column of 0, and within half a pixel row of f(0) = 0.
    EXPECT_LT(curve.xs[first] * kArea.width / 20, 1.0 / 16);
    EXPECT_LT(curve.ys[first] * kArea.height / 4, 0.5);
}

TEST(PlotSampling, GivenSamplesAreKeptAsTheyAre) {
    const auto xs = graph_xs();
    const auto ys = values([](double x) { return 1 / (x - 1); }, xs);
    int calls = 0;
    const Curve curve = calc::plot::refine_curve(batch([](double x) { return 1 / (x - 1); }, &calls), xs, ys,
                                                 {{-10, 10}, {-6, 6}}, kArea);
    std::size_t matched = 0;
    for (std::size_t i = 0; i < curve.xs.size() && matched < xs.size(); ++i) {
        if (curve.xs[i] == xs[matched] && (curve.ys[i] == ys[matched])) ++matched;
    }
    EXPECT_EQ(matched, xs.size());
    EXPECT_EQ(breaks(curve).size(), 1U);
    EXPECT_LE(calls, calc::plot::kMaxRefinePasses);
}

TEST(PlotSampling, AFailingFormulaLeavesThePlotAsItWas) {
    const auto xs = graph_xs();
    int calls = 0;
    bool fail = false;
    const calc::plot::PlotFunction f = [&](std::span<const double> in, std::span<double> out) {
        ++calls;
        if (fail) throw std::domain_error("evaluation failed");
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] * in[i];
    };
    calc::plot::PlotSession session("X^2", f, xs, values([](double x) { return x * x; }, xs));
    const PlotView before = session.view();
    const auto image = session.image();
    const std::vector<unsigned char> pixels(image.pixels, image.pixels + image.stride * image.height);

    fail = true;
    EXPECT_THROW(session.wheel({300, 200}, 2), std::domain_error);
    EXPECT_THROW(session.key(calc::plot::PlotKey::PanLeft), std::domain_error);
    EXPECT_THROW((void)session.trace({300, 200}), std::domain_error);
    const auto after = session.image();
    EXPECT_EQ(std::memcmp(after.pixels, pixels.data(), pixels.size()), 0);
    // A resize still takes the window's size, showing the curve it had.
    EXPECT_THROW(session.resize(800, 600), std::domain_error);
    EXPECT_EQ(session.image().width, 800);
    EXPECT_EQ(session.view(), before);

    fail = false;
    session.wheel({300, 200}, 2);
    EXPECT_LT(calc::plot::span(session.view().x), calc::plot::span(before.x));
}

} // namespace
