/**
 * @file test_graph_enclosure.cpp
 * @brief The Graph key's formula over intervals (CompiledFormula::enclose)
 *        against the same program run exactly in MPFR at points inside.
 */
#include "exact_formula.hpp"
#include "exact_real.hpp"
#include "random_formula.hpp"
#include "graph_command.hpp"
#include "graph_expr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace calc {
namespace {

using interval::Defined;
using interval::Enclosure;
using interval::Interval;
using test::Exact;
using test::holds;
using test::random_formula;
using test::Real;
using test::run_exact;
using test::Run;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

std::string describe(const Interval& x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

/** @brief Members of x to check at: both bounds, their neighbours inside, the midpoint, and some drawn at random. */
std::vector<double> points_in(const Interval& x, std::mt19937_64& rng, int random_count) {
    std::vector<double> at = {x.lo, x.hi, std::nextafter(x.lo, kInf), std::nextafter(x.hi, -kInf), interval::midpoint(x)};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < random_count; ++i) {
        const double u = unit(rng);
        at.push_back((1 - u) * x.lo + u * x.hi);  // never overflows, unlike lo + u (hi - lo)
    }
    std::erase_if(at, [&](double p) { return !std::isfinite(p) || !x.contains(p); });
    return at;
}

/**
 * @brief Whether f's enclosure over x holds at the points: the exact value and
 *        slope inside, undefined points not claimed defined, and no jump
 *        between points where f is claimed continuous.
 */
::testing::AssertionResult holds_at(const CompiledFormula& f, const Interval& x, const Enclosure& e,
                                    const std::vector<double>& at) {
    const auto fail = [&](double p) {
        return ::testing::AssertionFailure() << "over " << describe(x) << " value " << describe(e.value) << " slope "
                                             << describe(e.slope) << " defined " << static_cast<int>(e.defined)
                                             << " continuous " << e.continuous << ", at " << describe(Interval::point(p))
                                             << ": ";
    };
    if (e.value.is_empty() != (e.defined == Defined::Nowhere) || (e.continuous && e.defined != Defined::Everywhere) ||
        std::isnan(e.value.lo) || std::isnan(e.value.hi) || std::isnan(e.slope.lo) || std::isnan(e.slope.hi)) {
        return fail(x.lo) << "enclosure not well formed";
    }
    std::optional<std::vector<double>> sides;
    for (double p : at) {
        const Run run = run_exact(f, p);
        const Exact& exact = run.result;
        if (!exact.defined) {
            if (e.defined == Defined::Everywhere) return fail(p) << "undefined, claimed defined";
            continue;
        }
        if (e.defined == Defined::Nowhere) return fail(p) << "defined, claimed nowhere";
        // Beyond even MPFR's exponents an infinity minus itself leaves nothing to compare.
        if (mpfr_nan_p(exact.value.get())) continue;
        if (!holds(e.value, exact.value)) return fail(p) << "value " << exact.value << " outside";
        if (exact.differentiable && !mpfr_nan_p(exact.slope.get()) && !holds(e.slope, exact.slope)) {
            return fail(p) << "slope " << exact.slope << " outside";
        }
        if (!e.continuous) continue;
        if (!sides) sides = run.sides;
        if (*sides != run.sides) return fail(p) << "a jump between points, claimed continuous";
    }
    return ::testing::AssertionSuccess();
}

CompiledFormula formula(const std::string& display) { return compile_graph_formula(rewrite_graph_text(display)); }

std::vector<Enclosure> enclose(const CompiledFormula& f, const std::vector<Interval>& xs) {
    std::vector<Enclosure> out(xs.size());
    f.enclose(xs, out);
    return out;
}

/** @brief Points where the formulas below have poles, steps, spikes or domain edges. */
constexpr double kLandmarks[] = {0, 1, -1, 0.5, 2, -2, 0.271828, 1.5, 3, -0.3, 10, 1e-300};

/**
 * @brief Intervals drawn with a fixed seed: a few units in the last place wide,
 *        a pixel column wide, of any width about a landmark or anywhere, and huge.
 */
std::vector<Interval> random_intervals(std::mt19937_64& rng, int count) {
    std::vector<Interval> out = {{-1e300, 1e300}, {1e10, 1e300}, {-kMax, -1e300}, {-kMax, kMax}, {0.5, 1.5},
                                 {0.2, 0.8},      {-10, 10},     {0, 0},          {1, 1},        {-1, 0}};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto decades = [&](double from, double to) { return std::pow(10.0, from + (to - from) * unit(rng)); };
    while (static_cast<int>(out.size()) < count) {
        double centre = kLandmarks[pick(std::size(kLandmarks))];
        if (pick(3) == 0) centre = -10 + 20 * unit(rng);
        if (pick(6) == 0) centre = (pick(2) ? 1 : -1) * decades(-300, 300);
        Interval x = Interval::point(centre);
        switch (pick(4)) {
        case 0:
            for (int ulps = 1 + pick(8); ulps > 0; --ulps) x = {std::nextafter(x.lo, -kInf), std::nextafter(x.hi, kInf)};
            break;
        case 1: x = {centre - 20.0 / 1280 * unit(rng), centre + 20.0 / 1280 * unit(rng)}; break;
        case 2: {
            const double half = decades(-12, 0) * std::max(1.0, std::fabs(centre));
            x = {centre - half * unit(rng), centre + half * unit(rng)};
            break;
        }
        default: x = {centre - decades(0, 3), centre + decades(-3, 3)}; break;
        }
        out.push_back(x);
    }
    return out;
}

/** @brief Formulas as the keys write them: roots, steps, poles, powers of every kind, extreme constants. */
const std::vector<std::string> kFormulas = {
    "3√X",
    "√(X^2+1)",
    "2√(X)",
    "(X-1)^(1/3)",
    "X//1",
    "(X*X)//0.3",
    "7//X",
    "1/(X-1)",
    "1/(X*1000//1-X*1000)",
    "X^2",
    "X^3-X",
    "X^-2",
    "X^-3",
    "X^2.5",
    "X^-0.5",
    "X^100",
    "X^(10^20)",
    "X^(2^40+1)",
    "2^X",
    "0.5^X",
    "X^X",
    "(X^2-2)^X",
    "(0-8)^X",
    "0^X",
    "10^300*X",
    "X/10^300",
    "X^2+5/(1+(1000000*X-271828)^2)",
    "√(X)*√(0-X)",
    "-X^2//(X-0.5)",
    "X+(0-1)^0.5",
    "2+3",
};

TEST(GraphEnclosure, HoldsTheExactValueAndSlopeOverRandomIntervals) {
    std::mt19937_64 rng(20240611);
    for (const std::string& text : kFormulas) {
        SCOPED_TRACE(text);
        const CompiledFormula f = formula(text);
        const std::vector<Interval> xs = random_intervals(rng, 80);
        const std::vector<Enclosure> es = enclose(f, xs);
        int failures = 0;
        for (std::size_t i = 0; i < xs.size() && failures < 3; ++i) {
            const auto result = holds_at(f, xs[i], es[i], points_in(xs[i], rng, 6));
            EXPECT_TRUE(result);
            failures += !result;
        }
    }
}

/** @brief A formula over an interval and what its enclosure must say. */
struct FlagCase {
    std::string text;
    Interval x;
    Defined defined;
    bool continuous;
};

TEST(GraphEnclosure, FlagsPolesStepsAndDomainEdges) {
    const std::vector<FlagCase> cases = {
        {"1/(X-1)", {0.5, 1.5}, Defined::Unproven, false},  // a pole inside
        {"1/(X-1)", {2, 3}, Defined::Everywhere, true},
        {"1/(X-1)", {1, 1}, Defined::Nowhere, false},
        {"X//1", {0.5, 1.5}, Defined::Everywhere, false},  // a step at 1
        {"X//1", {0.2, 0.8}, Defined::Everywhere, true},
        {"X//1", {0.2, 1}, Defined::Everywhere, false},    // the step at the edge
        {"3√X", {-1, 1}, Defined::Unproven, false},
        {"3√X", {-2, -1}, Defined::Nowhere, false},
        {"3√X", {1, 2}, Defined::Everywhere, true},
        {"3√X", {0, 1}, Defined::Everywhere, true},         // continuous up to its edge
        {"X^-2", {-1, 1}, Defined::Unproven, false},
        {"(0-8)^X", {0.2, 0.8}, Defined::Nowhere, false},   // no whole exponent
        {"(0-8)^X", {0.5, 1.5}, Defined::Unproven, false},  // only at 1
        {"(0-8)^X", {1, 1}, Defined::Everywhere, true},
        {"0^X", {0, 1}, Defined::Everywhere, false},        // 1 at 0, then 0
        {"0^X", {-1, -0.5}, Defined::Nowhere, false},
        {"X+(0-1)^0.5", {0, 1}, Defined::Nowhere, false},   // a constant not-a-number
        {"2+3", {0, 1}, Defined::Everywhere, true},
    };
    for (const FlagCase& c : cases) {
        const Enclosure e = enclose(formula(c.text), {c.x})[0];
        EXPECT_EQ(e.defined, c.defined) << c.text << " over " << c.x;
        EXPECT_EQ(e.continuous, c.continuous) << c.text << " over " << c.x;
    }
    const Enclosure step = enclose(formula("X//1"), {{0.2, 0.8}})[0];
    EXPECT_EQ(step.value, Interval::point(0));
    EXPECT_EQ(step.slope, Interval::point(0));
    EXPECT_EQ(enclose(formula("(0-8)^X"), {{1, 1}})[0].value, Interval::point(-8));
    EXPECT_EQ(enclose(formula("2+3"), {{0, 1}})[0].value, Interval::point(5));
    EXPECT_EQ(enclose(formula("2+3"), {Interval::empty()})[0].defined, Defined::Nowhere);
    // The slope tells monotone pieces (at most one zero) from possible turns.
    const auto slope = [](const std::string& text, Interval x) { return enclose(formula(text), {x})[0].slope; };
    EXPECT_GT(slope("X^3-X", {1, 2}).lo, 0);
    EXPECT_TRUE(slope("X^3-X", {0.5, 0.6}).contains(0));
    EXPECT_LT(slope("1/(X-1)", {2, 3}).hi, 0);
}

TEST(GraphEnclosure, NarrowIntervalsGiveTightEnclosures) {
    // Monotone on each interval, so the exact range runs between the values at the ends.
    struct Case {
        std::string text;
        Interval x;
    };
    const std::vector<Case> cases = {
        {"X^2", {1, 1 + 1e-9}},
        {"X*X", {1, 1 + 1e-9}},
        {"X^3-X", {2, 2 + 1e-9}},         // x twice: the mean value form takes out the dependency
        {"√(X^2+1)", {3, 3 + 1e-9}},
        {"X^2+5/(1+(1000000*X-271828)^2)", {-3, -3 + 1e-7}},
        {"1/(X-1)", {1.5, 1.5 + 1e-6}},
    };
    for (const Case& c : cases) {
        const CompiledFormula f = formula(c.text);
        const Enclosure e = enclose(f, {c.x})[0];
        Real exact_width = run_exact(f, c.x.hi).result.value;
        mpfr_sub(exact_width.get(), exact_width.get(), run_exact(f, c.x.lo).result.value.get(), MPFR_RNDN);
        mpfr_abs(exact_width.get(), exact_width.get(), MPFR_RNDN);
        const double ulp = std::nextafter(std::max(std::fabs(e.value.lo), std::fabs(e.value.hi)), kInf) -
                           std::max(std::fabs(e.value.lo), std::fabs(e.value.hi));
        EXPECT_LE(e.value.hi - e.value.lo, exact_width.up() * (1 + 1e-6) + 4 * ulp)
            << c.text << " over " << c.x << ": " << e.value << ", exact width " << exact_width;
    }
}

TEST(GraphEnclosure, TheSpikeBetweenSamplesIsInItsPixelColumn) {
    // Two samples per column of a 640-pixel plot of -10..10 never come near the spike...
    const CompiledFormula f = formula("X^2+5/(1+(1000000*X-271828)^2)");
    constexpr int kColumns = 640;
    std::vector<double> samples;
    for (int k = 0; k <= 2 * kColumns; ++k) samples.push_back(-10 + k * (20.0 / (2 * kColumns)));
    std::vector<double> ys(samples.size());
    f(samples, ys);
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_LT(ys[k] - samples[k] * samples[k], 1e-3);
    // ...while the enclosure of every column holds all of it.
    std::vector<Interval> columns;
    for (int k = 0; k < kColumns; ++k) columns.push_back({samples[2 * k], samples[2 * k + 2]});
    const std::vector<Enclosure> es = enclose(f, columns);
    for (int k = 0; k < kColumns; ++k) {
        const Interval& x = columns[k];
        const double least_square = x.contains(0) ? 0 : std::min(x.lo * x.lo, x.hi * x.hi);
        const double most_square = std::max(x.lo * x.lo, x.hi * x.hi);
        if (x.contains(0.271828)) {
            EXPECT_GE(es[k].value.hi, least_square + 5) << x << " " << es[k].value;
        } else {
            EXPECT_LT(es[k].value.hi, most_square + 0.01) << x << " " << es[k].value;
        }
        EXPECT_TRUE(es[k].continuous);
    }
}

TEST(GraphEnclosure, RandomFormulasHoldTheirExactValues) {
    std::mt19937_64 rng(7);
    int checked = 0;
    for (int n = 0; n < 300; ++n) {
        const std::string text = random_formula(rng, 4);
        std::optional<CompiledFormula> f;
        try {
            f = compile_graph_formula(text);
        } catch (const EvaluationError&) {
            continue;  // a constant part refused, such as 1/0
        }
        SCOPED_TRACE(text);
        const std::vector<Interval> xs = random_intervals(rng, 14);
        const std::vector<Enclosure> es = enclose(*f, xs);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const auto result = holds_at(*f, xs[i], es[i], points_in(xs[i], rng, 4));
            EXPECT_TRUE(result);
            if (!result) break;
        }
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

}  // namespace
}  // namespace calc
