/**
 * @file test_plot_ticks.cpp
 * @brief Tests of tick steps and tick labels with offsets.
 */
#include "plot_ticks.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using calc::plot::Range;
using calc::plot::TickStep;

// step_at_least rounds a spacing up to the nearest 1, 2 or 5 times a power of ten, and leaves it
// alone when it already is one: 0.3 gives 5e-1, 7 gives 1e1, and 1.0 stays, while 1.0000001 goes
// on to 2. The 1.5e308 case gives 2e308, which is larger than any double, so a step has to stay a
// mantissa and an exponent and cannot be stored as a double.
TEST(PlotTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        long double least;
        TickStep step;
    } cases[]{
        {0.3L, {5, -1}},   {1.0L, {1, 0}},        {1.0000001L, {2, 0}}, {2.0L, {2, 0}},
        {7.0L, {1, 1}},    {1e-300L, {1, -300}},  {3e-310L, {5, -310}}, {1.5e308L, {2, 308}},
        {1e308L, {1, 308}}, {0.001L, {1, -3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::plot::step_at_least(c.least), c.step) << static_cast<double>(c.least);
    }
    // A view with equal ends asks for a step of 0; nothing sensible asks for the others.
    for (const long double least : {0.0L, -0.0L, -1.0L, std::numeric_limits<long double>::infinity(),
                                    std::numeric_limits<long double>::quiet_NaN()}) {
        EXPECT_FALSE(calc::plot::step_at_least(least).has_value()) << static_cast<double>(least);
    }
    // The chain starts at 0.1 and feeds each result back in, so it runs 0.2, 0.5, 1, 2. Going from
    // 5 to 1 is the one place where the exponent must rise too.
    TickStep s{1, -1};
    const std::vector<std::pair<int, int>> chain{{2, -1}, {5, -1}, {1, 0}, {2, 0}};
    for (const auto& [mantissa, exponent] : chain) {
        s = calc::plot::next_step(s);
        EXPECT_EQ(s.mantissa, mantissa);
        EXPECT_EQ(s.exponent, exponent);
    }
}

/// An axis, a step, and the labels and offset expected.
struct LabelCase {
    const char* name;                 ///< What is shown.
    Range axis;
    TickStep step;
    std::vector<std::string> labels;  ///< Expected labels.
    std::string offset;               ///< Expected offset.
};

// The step alone decides the decimals, so a step of 0.2 writes 1 as "1.0". When the ticks differ
// only far behind their leading digits, the shared part goes into the offset: 12345.62 with a step
// of 0.02 becomes "+12345.6" and "0.02".
TEST(PlotTicks, LabelsCarryExactlyTheDigitsOfTheStep) {
    const std::vector<LabelCase> cases{
        {"first view", {-10, 10}, {5, 0}, {"-10", "-5", "0", "5", "10"}, ""},
        {"tenths", {0, 1}, {2, -1}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, ""},
        {"no binary noise", {0.1, 0.3}, {5, -2}, {"0.10", "0.15", "0.20", "0.25", "0.30"}, ""},
        {"huge", {0, 1e300}, {2, 299}, {"0", "2e+299", "4e+299", "6e+299", "8e+299", "1e+300"}, ""},
        {"all doubles", {-DBL_MAX, DBL_MAX}, {1, 308}, {"-1e+308", "0", "1e+308"}, ""},
        {"tiny", {0, 3e-8}, {5, -9}, {"0", "5e-09", "1e-08", "1.5e-08", "2e-08", "2.5e-08", "3e-08"}, ""},
        {"deep zoom at 3", {3.0000001, 3.0000009}, {2, -7}, {"2e-07", "4e-07", "6e-07", "8e-07"}, "+3"},
        {"deep zoom, ends included", {3.0000001, 3.0000009}, {1, -7},
         {"1e-07", "2e-07", "3e-07", "4e-07", "5e-07", "6e-07", "7e-07", "8e-07", "9e-07"}, "+3"},
        {"across a round number", {2.99999995, 3.00000005}, {2, -8}, {"-4e-08", "-2e-08", "0", "2e-08", "4e-08"}, "+3"},
        {"negative deep zoom", {-3.0000009, -3.0000001}, {2, -7}, {"-8e-07", "-6e-07", "-4e-07", "-2e-07"}, "-3"},
        {"large integers", {1e15 + 1, 1e15 + 9}, {2, 0}, {"2", "4", "6", "8"}, "+1e+15"},
        {"offset with decimals", {12345.61, 12345.69}, {2, -2}, {"0.02", "0.04", "0.06", "0.08"}, "+12345.6"},
    };
    for (const auto& c : cases) {
        const auto ticks = calc::plot::make_ticks(c.axis, c.step);
        EXPECT_EQ(ticks.labels, c.labels) << c.name;
        EXPECT_EQ(ticks.offset, c.offset) << c.name;
        ASSERT_EQ(ticks.values.size(), ticks.labels.size()) << c.name;
        // Ticks must not round past an end of the axis. In doubles, 6 * 0.05 is slightly more than
        // 0.3, so a plain product would put the last "no binary noise" tick outside.
        for (const double v : ticks.values) {
            EXPECT_TRUE(v >= c.axis.lo && v <= c.axis.hi) << c.name << ": " << v;
        }
    }
}

TEST(PlotTicks, OffsetPlusLabelIsTheTickAtAnyZoom) {
    const Range axes[]{
        {3.0000001, 3.0000009},   {-12345.6789, -12345.6788}, {1e300, 1e300 + 1e290},
        {1e-300, 1.000001e-300},  {0.1, 0.3},                 {-DBL_MAX, DBL_MAX},
        {1.0, 1.0 + 4e-12},       {-5e-310, 5e-310},
    };
    for (const Range& axis : axes) {
        // The width is a long double because the axis of all doubles is twice DBL_MAX wide, which
        // would overflow a double.
        const long double width = calc::plot::span(axis);
        const auto ticks = calc::plot::make_ticks(axis, calc::plot::step_at_least(width / 8).value());
        SCOPED_TRACE(std::to_string(axis.lo) + " .. " + std::to_string(axis.hi));
        // A step is at most 2.5 times the spacing asked for, so an eighth of the width leaves room
        // for at least 8 / 2.5 = 3.2 steps, and therefore three ticks.
        ASSERT_GE(ticks.values.size(), 3U);
        // The set drops duplicates, so equal sizes mean that no two ticks read the same.
        const std::set<std::string> distinct(ticks.labels.begin(), ticks.labels.end());
        EXPECT_EQ(distinct.size(), ticks.labels.size());
        // No offset counts as zero. strtold accepts the leading plus sign of an offset such as
        // "+3".
        const long double offset = ticks.offset.empty() ? 0.0L : std::strtold(ticks.offset.c_str(), nullptr);
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            EXPECT_LE(ticks.labels[i].size(), 9U) << ticks.labels[i];  // "-1.5e+308"
            const long double read = offset + std::strtold(ticks.labels[i].c_str(), nullptr);
            // A tick is a double: it can be off its decimal value by a rounding, no more.
            const double v = ticks.values[i];
            // The second bound matters where doubles are coarse next to the axis: from 1 to 1 +
            // 4e-12, a millionth of the width is 4e-18, but neighbouring doubles lie about 2.2e-16
            // apart.
            const long double allowed = std::max(1e-6L * width, 2.0L * (std::nextafter(std::fabs(v), DBL_MAX) - std::fabs(v)));
            EXPECT_LE(std::fabs(read - v), allowed) << ticks.offset << " " << ticks.labels[i];
        }
    }
}

} // namespace
