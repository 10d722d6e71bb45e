/**
 * @file test_plot_proof.cpp
 * @brief Tests of what a view proves: every value of the formula in a pixel
 *        column drawn there (checked against the formula run exactly),
 *        narrow features drawn to their extent and their points marked, and
 *        what the budget leaves undecided shaded, never drawn as certain.
 */
#include "exact_formula.hpp"
#include "graph_command.hpp"
#include "plot_columns.hpp"
#include "plot_points.hpp"
#include "plot_session.hpp"
#include "plot_test_support.hpp"
#include "plot_truth.hpp"
#include "random_formula.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using calc::plot::ColumnGrid;
using calc::plot::Curve;
using calc::plot::MarkKind;
using calc::plot::PixelRect;
using calc::plot::PlotView;
using calc::plot::PointKind;
using calc::plot::PointOfInterest;

/// The plot area of the first window (640 × 440).
constexpr PixelRect kArea{40, 55, 580, 335};
/// Where in each column the formula is looked at.
constexpr double kShares[] = {0.07, 0.5, 0.93};

calc::CompiledFormula compiled(const std::string& display) {
    return calc::compile_graph_formula(calc::rewrite_graph_text(display));
}

/** @brief A view about a point: its x half-width and y half-height given by powers of ten. */
PlotView view_about(double x, double y, double x_power, double y_power) {
    const double half_width = std::pow(10.0, x_power);
    const double half_height = std::pow(10.0, y_power);
    return {{x - half_width, x + half_width}, {y - half_height, y + half_height}};
}

TEST(PlotProof, EveryDrawnColumnHoldsTheFormulaExactly) {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const calc::plot::WorkBudget tight{1, std::chrono::hours(1)};
    int checked = 0;
    for (int n = 0; n < 40; ++n) {
        const std::string text = calc::test::random_formula(rng, 3);
        const calc::GraphOutcome graph = calc::prepare_graph(text);
        if (graph.failure) continue;
        SCOPED_TRACE(text);
        const calc::CompiledFormula f = compiled(text);
        const calc::plot::PlotFormula formula = plot_test::formula(graph);
        // The first view from the Graph key's samples, then views of every size about points of the curve.
        if (const auto first = calc::plot::initial_view(graph.xs, graph.ys)) {
            const Curve curve =
                calc::plot::refine_curve(formula, graph.xs, graph.ys, *first, kArea, plot_test::kNoDeadline);
            EXPECT_EQ(calc::test::undrawn_value(f, curve, *first, kArea, kShares), std::nullopt);
        }
        for (int k = 0; k < 3; ++k) {
            const double x = -10 + 20 * unit(rng);
            double y = 0;
            graph.curve(std::span<const double>(&x, 1), std::span<double>(&y, 1));
            if (!std::isfinite(y) || std::fabs(y) > 1e300) y = 0;
            const PlotView wanted = view_about(x, y, -9 + 11 * unit(rng), -6 + 9 * unit(rng));
            const PlotView view = calc::plot::clamp_view(wanted, kArea);
            // A tight budget leaves columns undecided: they must be shaded, never left out.
            const Curve curve = calc::plot::sample_view(formula, view, kArea, k == 2 ? tight : plot_test::kNoDeadline);
            const auto undrawn = calc::test::undrawn_value(f, curve, view, kArea, kShares);
            EXPECT_EQ(undrawn, std::nullopt) << "view x " << view.x.lo << " .. " << view.x.hi;
        }
        ++checked;
    }
    EXPECT_GT(checked, 30);
    // Found by the fuzzer: near -DBL_MAX the doubles overflow where the formula does not, and its
    // values, just above the view, round onto the top row; undecided there, they are shaded.
    const std::string text = "3√(X^2+1)";
    const PlotView edge{{-1.4770843335848911e+308, -1.1510836015690105e+308}, {-1.7976931343141935e+308, 0}};
    const PixelRect area{163, 109, 437, 737};
    const calc::plot::PlotFormula formula = plot_test::formula(calc::prepare_graph(text));
    const Curve curve = calc::plot::sample_view(formula, edge, area, plot_test::kNoDeadline);
    EXPECT_EQ(calc::test::undrawn_value(compiled(text), curve, edge, area, kShares), std::nullopt);
}

TEST(PlotColumns, RowsACurveCoversStayInRunsThatMergeWhenTheyMeet) {
    using calc::plot::Rows;
    const struct {
        std::vector<Rows> added;
        std::vector<Rows> runs;  ///< In order from the top, apart by more than a row.
    } cases[]{
        {{{10, 20}, {40, 50}}, {{10, 20}, {40, 50}}},
        {{{40, 50}, {10, 20}, {20.5, 39.5}}, {{10, 50}}},              // a piece bridging two joins them
        {{{10, 20}, {21, 30}}, {{10, 30}}},                           // within a row they meet
        {{{0, 1}, {10, 11}, {20, 21}, {30, 31}, {33, 34}}, {{0, 1}, {10, 11}, {20, 21}, {30, 34}}},  // the closest merge
    };
    for (const auto& c : cases) {
        calc::plot::ColumnRows column;
        for (const Rows& r : c.added) column.add(r);
        ASSERT_EQ(column.run_count, c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(column.runs[i].top, c.runs[i].top);
            EXPECT_EQ(column.runs[i].bottom, c.runs[i].bottom);
        }
    }
    calc::plot::ColumnRows column;
    for (const Rows& r : {Rows{10, 20}, Rows{40, 50}}) column.add(r);
    EXPECT_TRUE(column.covers({9, 21}, 1));
    EXPECT_FALSE(column.covers({9, 23}, 1));   // past a run by more than the tolerance
    EXPECT_FALSE(column.covers({15, 45}, 1));  // across the gap between runs
    EXPECT_TRUE(column.covers({15, 45}, 10));
}

/** @brief The rows a column draws: its curve's and its marks' but the shades. */
calc::plot::Rows drawn_rows(const Curve& curve, const ColumnGrid& grid, std::size_t column) {
    calc::plot::Rows hull;
    const auto add = [&](double top, double bottom) {
        hull = {std::min(hull.top, top), std::max(hull.bottom, bottom)};
    };
    const calc::plot::ColumnRows rows = calc::plot::curve_rows(curve, grid)[column];
    for (std::size_t i = 0; i < rows.run_count; ++i) add(rows.runs[i].top, rows.runs[i].bottom);
    for (const calc::plot::ColumnMark& m : curve.marks) {
        if (m.x_lo == grid.edge(column) && m.kind != MarkKind::Unproven) {
            add(static_cast<double>(grid.row(m.y_hi)), static_cast<double>(grid.row(m.y_lo)));
        }
    }
    return hull;
}

/** @brief Whether f changes sign between the neighbours of x, or is 0 at x: a zero within an ulp. */
bool zero_within_ulp(const calc::CompiledFormula& f, double x) {
    const auto sign_at = [&](double at) { return calc::test::sign(calc::test::run_exact(f, at).result.value); };
    if (sign_at(x) == 0) return true;
    return sign_at(std::nextafter(x, -INFINITY)) * sign_at(std::nextafter(x, INFINITY)) < 0;
}

/**
 * @brief Whether f turns within 1e-9 of x (relative, or absolute near 0): its
 *        slope has the turn's signs just before and just after.
 */
bool turn_within(const calc::CompiledFormula& f, double x, bool minimum) {
    const double reach = 1e-9 * std::max(std::fabs(x), 1e-3);
    const auto slope_sign = [&](double at) {
        const calc::test::Run run = calc::test::run_exact(f, at);
        return run.result.differentiable ? calc::test::sign(run.result.slope) : 0;
    };
    const int before = slope_sign(x - reach);
    const int after = slope_sign(x + reach);
    return minimum ? before < 0 && after > 0 : before > 0 && after < 0;
}

/** @brief A view with a narrow feature, the points in it and where its column must reach. */
struct FeatureCase {
    std::string formula;
    std::optional<PlotView> view;       ///< None: the first view of the Graph key.
    std::vector<std::string> names;     ///< point_name() of every point in view, in x order.
    std::optional<double> feature_x;    ///< The feature's x, when its column is checked.
    double extreme = 0;                 ///< Its highest (rises) or lowest value, or the view's edge it leaves by.
    bool rises = true;
};

TEST(PlotFeatures, NarrowFeaturesAreDrawnToTheirExtentAndTheirPointsMarked) {
    const std::vector<std::string> spike{"minimum", "y-intercept", "maximum", "minimum"};
    const std::vector<std::string> dip{"zero", "minimum", "zero", "y-intercept"};
    const PlotView near_zero{{-1, 1}, {-4, 6}};
    const std::vector<FeatureCase> cases{
        // A millionth wide: no sample comes near, the column rises to its full height.
        {"X^2+5/(1+(1000000*X-271828)^2)", std::nullopt, spike, 0.271828, 0.271828 * 0.271828 + 5},
        {"X^2+5/(1+(10000000*X-271828)^2)", std::nullopt, spike, 0.0271828, 5.0007389},
        {"X^2+5/(1+(100000000*X-271828)^2)", near_zero, spike, 0.00271828, 5.0000074},
        {"X^2+5/(1+(1000000000*X-271828)^2)", near_zero, spike, 0.000271828, 5.0000001},
        // The first view is about 3 ± 6e-10: the dip's columns lie below it, its points are marked all the same.
        {"3-6/(1+(1000000*X+141421)^2)", std::nullopt, dip, std::nullopt},
        {"3-6/(1+(1000000*X+141421)^2)", near_zero, dip, -0.141421, -3, false},
        {"3-6/(1+(1000000000*X+141421)^2)", near_zero, dip, -0.000141421, -3, false},
        // Two zeros a millionth either side of a minimum of -1e-12, and a pair 1e-7 apart.
        {"(X-2)^2-1/10^12", std::nullopt, {"y-intercept", "zero", "minimum", "zero"}, std::nullopt},
        {"(X-1)*(X-1-1/10^7)", std::nullopt, {"y-intercept", "zero", "minimum", "zero"}, std::nullopt},
        // A double root touches 0: one zero, which is the minimum.
        {"(X-1)^2", std::nullopt, {"y-intercept", "zero, minimum"}, std::nullopt},
        // A pole and a step are no zeros; a root's domain edge is one.
        {"1/(X-1)", std::nullopt, {"y-intercept"}, std::nullopt},
        {"X//1", std::nullopt, {"y-intercept"}, std::nullopt},
        {"2√(X-1)", std::nullopt, {"zero"}, std::nullopt},
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const calc::GraphOutcome graph = calc::prepare_graph(c.formula);
        ASSERT_FALSE(graph.failure.has_value());
        const calc::CompiledFormula f = compiled(c.formula);
        const calc::plot::PlotFormula formula = plot_test::formula(graph);
        calc::plot::Allowance allowance(plot_test::kNoDeadline);
        Curve curve;
        PlotView view{};
        if (c.view) {
            view = calc::plot::clamp_view(*c.view, kArea);
            curve = calc::plot::sample_view(formula, view, kArea, allowance);
        } else {
            view = calc::plot::clamp_view(*calc::plot::initial_view(graph.xs, graph.ys), kArea);
            curve = calc::plot::refine_curve(formula, graph.xs, graph.ys, view, kArea, allowance);
        }
        const calc::plot::FoundPoints found = calc::plot::find_points(formula, curve, view.x, allowance);
        EXPECT_TRUE(found.unproven.empty());
        std::vector<std::string> names;
        for (const PointOfInterest& p : found.points) {
            names.push_back(calc::plot::point_name(p));
            EXPECT_TRUE(!p.is(PointKind::Zero) || zero_within_ulp(f, p.x)) << "zero at " << p.x;
            EXPECT_TRUE(!p.is(PointKind::Minimum) || turn_within(f, p.x, true)) << "minimum at " << p.x;
            EXPECT_TRUE(!p.is(PointKind::Maximum) || turn_within(f, p.x, false)) << "maximum at " << p.x;
        }
        EXPECT_EQ(names, c.names);
        if (!c.feature_x) continue;
        const ColumnGrid grid(view, kArea);
        const calc::plot::Rows rows = drawn_rows(curve, grid, grid.column_of(*c.feature_x));
        const double extreme = static_cast<double>(grid.row(c.extreme));
        const double reached = c.rises ? rows.top : rows.bottom;
        EXPECT_NEAR(reached, std::clamp(extreme, kArea.top, kArea.bottom()), 1.5) << "the feature's column";
    }
}

TEST(PlotProof, ColumnsLeftUndecidedAreShadedAndThePointsThereNotProven) {
    // No evaluation beyond the samples and the columns' first enclosures: the spike stays undecided.
    const calc::plot::WorkBudget none{0, std::chrono::hours(1)};
    const std::string text = "X^2+5/(1+(1000000*X-271828)^2)";
    const calc::GraphOutcome graph = calc::prepare_graph(text);
    calc::plot::PlotSession session(text, plot_test::formula(graph), graph.xs, graph.ys, calc::plot::kDefaultWidth,
                                    calc::plot::kDefaultHeight, 1.0, none);
    const PlotView view = session.view();
    const PixelRect area = session.plot_area();
    const ColumnGrid grid(view, area);
    const std::size_t column = grid.column_of(0.271828);
    bool shaded = false;
    for (const calc::plot::ColumnMark& m : session.curve().marks) {
        EXPECT_NE(m.kind, MarkKind::Proven);
        shaded = shaded || (m.kind == MarkKind::Unproven && m.x_lo == grid.edge(column) && m.y_hi >= 5);
    }
    EXPECT_TRUE(shaded);
    EXPECT_EQ(calc::test::undrawn_value(compiled(text), session.curve(), view, area, kShares), std::nullopt);
    // The shade is the curve's colour, faint: neither the plot's background nor the curve.
    const auto img = session.image();
    const int x = static_cast<int>(area.left) + static_cast<int>(column);
    const int y = static_cast<int>(calc::plot::to_pixel(view, area, {0.271828, 3}).y);
    const calc::plot::Rgb shade = plot_test::pixel(img, x, y);
    EXPECT_FALSE(plot_test::is_curve(shade));
    EXPECT_GT(shade.green, calc::plot::kPlotColour.green + 20);
    plot_test::save_png(session.renderer(), "unproven-spike");
    // Over the stretch left undecided the read-out says its points are not proven.
    const auto& unproven = session.unproven();
    const auto over_spike = [](const calc::plot::Range& r) { return r.lo <= 0.271828 && 0.271828 <= r.hi; };
    EXPECT_TRUE(std::any_of(unproven.begin(), unproven.end(), over_spike));
    const auto readout = session.trace(calc::plot::to_pixel(view, area, {0.271828, 3}));
    ASSERT_TRUE(readout.has_value());
    EXPECT_TRUE(readout->ends_with(calc::plot::kUnprovenNote)) << *readout;
}

} // namespace
