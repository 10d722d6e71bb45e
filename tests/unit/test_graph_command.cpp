/**
 * @file test_graph_command.cpp
 * @brief Root rewrite, samples and the guarded evaluation of the "Graph" key.
 */
#include "graph_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace calc {
namespace {

/** @brief A display text and the text evaluated for it. */
struct RewriteCase {
    std::string display;
    std::string evaluated;
};

TEST(GraphCommand, RewritesPowersAndRoots) {
    const std::vector<RewriteCase> cases = {
        {"X^2", "X**2"},
        {"√X", "(X)**(1/2)"},
        {"3√X", "(X)**(1/3)"},
        {"12√X", "(X)**(1/12)"},
        {"√(X)", "((X))**(1/2)"},
        {"√X+1", "(X)**(1/2)+1"},
        {"2^√X", "2**(X)**(1/2)"},
        {"√-X", "√-X"},
        {"√", "√"},
        // A bracket right after the sign takes the radicand up to its partner.
        {"√(X+1)", "((X+1))**(1/2)"},
        {"3√(X^2+1)", "((X**2+1))**(1/3)"},
        {"√(X)+1", "((X))**(1/2)+1"},
        {"√(X+1", "((X)**(1/2)+1"},  // no partner: the plain run
        // Matches do not overlap: the 2 belongs to the first radicand.
        {"√X2√X", "(X2)**(1/2)(X)**(1/2)"},
        {"√√X", "√(X)**(1/2)"},
        // Roots inside a bracketed radicand, which ends at its own ")".
        {"√(√X+1)", "(((X)**(1/2)+1))**(1/2)"},
        {"√(X+3√X)", "((X+(X)**(1/3)))**(1/2)"},
        {"2√(3√(X))", "((((X))**(1/3)))**(1/2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_graph_text(c.display), c.evaluated) << c.display;
    }
}

TEST(GraphCommand, SamplesSpanTheRangeAndMissZero) {
    const std::vector<double> xs = graph_samples();
    ASSERT_EQ(xs.size(), kGraphSampleCount);
    EXPECT_EQ(xs.front(), -10.0);
    EXPECT_EQ(xs[1], -10.0 + 20.0 / 999.0);
    EXPECT_EQ(xs.back(), 10.0);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 0.0), 0);
}

/** @brief A display text and the curve's value at the first and last sample. */
struct CurveCase {
    std::string display;
    double first;
    double last;
};

TEST(GraphCommand, PreparesTheCurve) {
    const std::vector<CurveCase> cases = {
        {"X^2", 100.0, 100.0},
        {"X**2", 100.0, 100.0},
        {"5", 5.0, 5.0},
        {"1/X", -0.1, 0.1},
        {"2**1000/2**999", 2.0, 2.0},
        {"3√(X^2+1)", std::cbrt(101.0), std::cbrt(101.0)},
        {"-X^3//7", std::floor(1000.0 / 7.0), std::floor(-1000.0 / 7.0)},
    };
    const std::vector<double> xs = graph_samples();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const GraphOutcome outcome = prepare_graph(c.display);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        EXPECT_EQ(outcome.xs, xs);
        ASSERT_EQ(outcome.ys.size(), kGraphSampleCount);
        EXPECT_DOUBLE_EQ(outcome.ys.front(), c.first);
        EXPECT_DOUBLE_EQ(outcome.ys.back(), c.last);
        // The same formula over intervals: the ends of the range lie in its enclosure over all of it.
        ASSERT_TRUE(outcome.enclosure);
        const std::vector<interval::Interval> range = {{kGraphRangeStart, kGraphRangeEnd}};
        std::vector<interval::Enclosure> over(1);
        outcome.enclosure(range, over);
        EXPECT_TRUE(over[0].value.contains(c.first) && over[0].value.contains(c.last));
    }
    // Negative radicands are not drawn rather than refused.
    const GraphOutcome root = prepare_graph("√X");
    ASSERT_FALSE(root.failure);
    EXPECT_TRUE(std::isnan(root.ys.front()));
    EXPECT_EQ(root.ys.back(), std::sqrt(10.0));
}

TEST(GraphCommand, FailuresAreReportedNotThrown) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "√(";
    deep += "X" + std::string(5000, ')');
    const std::vector<std::string> displays = {
        "1/0", "2X", "X!", "", "√-X", "sqrt", "()", "...", "2^2000", "9^9^9", deep,
    };
    for (const auto& display : displays) {
        SCOPED_TRACE(display.substr(0, 20));
        const GraphOutcome outcome = prepare_graph(display);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->message, outcome.failure->error.what());
        EXPECT_TRUE(outcome.xs.empty());
        EXPECT_TRUE(outcome.ys.empty());
        EXPECT_FALSE(outcome.enclosure);
    }
}

TEST(GraphCommand, AFailureQuotesTheDisplayOnOneLine) {
    // The failure becomes one trace line: a quoted control character or stray byte is written as hex.
    const std::pair<const char*, const char*> cases[] = {
        {"X\x1B[2J", "\\x1B"},
        {"X\n", "\\x0A"},
        {"X\xED\xA0\x80", "\\xED"},  // a lone surrogate, as Tcl can hand one over
    };
    for (const auto& [display, quoted] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(display)));
        const GraphOutcome outcome = prepare_graph(display);
        ASSERT_TRUE(outcome.failure);
        const std::string& message = outcome.failure->message;
        EXPECT_NE(message.find(quoted), std::string::npos) << message;
        for (const char ch : message) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
        EXPECT_EQ(message.find('\xED'), std::string::npos);
    }
}

}  // namespace
}  // namespace calc
