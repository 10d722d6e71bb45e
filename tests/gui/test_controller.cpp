/**
 * @file test_controller.cpp
 * @brief The "=" and "Graph" keys end to end on a real window: what the display
 *        shows, the trace on standard output and the reports on standard error.
 */
#include "controller_fixture.hpp"
#include "equals.hpp"
#include "plot_loader.hpp"
#include "tcl_call.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/** @brief A controller with its window, driven through the keys' own commands. */
class ControllerTest : public ControllerFixture {
protected:
    /** @brief Sets the display, presses a key and returns the display afterwards. */
    std::string after(const std::string& display, const std::string& key) {
        app.window().set_display(display);
        press(key);
        return app.window().display_text();
    }
};

TEST_F(ControllerTest, EqualsShowsTheResultOrAMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"10/4", "2.5"},          {"5/0", "DIV BY ZERO"},       {"1**2", "SYNTAX ERROR"},
        {"(2+3", "INVALID EXPR"}, {"0.1+0.2", "0.30000000000000004"},
        {"2^100", "1267650600228229401496703205376"},          {"3√27", "3"},
        {"3!^2", "36"},           {"2(3)", "INVALID EXPR"},     {"2.50", "2.5"},
    };
    for (const auto& [display, shown] : cases) EXPECT_EQ(after(display, "="), shown) << display;
}

TEST_F(ControllerTest, EqualsWritesTheTraceOfEveryStage) {
    // The engine's tests hold the lines themselves; here they must reach the stream whole.
    std::ostringstream engine_trace;
    calc::evaluate_equals("2+3", engine_trace);
    EXPECT_EQ(after("2+3", "="), "5");
    EXPECT_EQ(take(trace), engine_trace.str());
}

TEST_F(ControllerTest, AFailedEvaluationIsReportedAndLeavesTheDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {"2X", "Neplatný znak ve výrazu: X"}, {"5+", ""}, {"", ""}};
    for (const auto& [display, message] : cases) {
        EXPECT_EQ(after(display, "="), display);
        const std::string report = take(reports);
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << display << ": " << report;
        EXPECT_NE(report.find(message), std::string::npos) << report;
    }
    EXPECT_EQ(after("7", "+"), "7+");  // the window still edits
}

TEST_F(ControllerTest, GraphOpensOnePlotWindowPerPressAndKeepsTheDisplay) {
    EXPECT_EQ(after("X^2", "Graph"), "X^2");
    tcl::call(app.window().interp(), "update");
    auto windows = plot_windows();
    ASSERT_EQ(windows.size(), 1u);
    const auto drawn = calc::plot_window_state(app.window().interp(), windows[0]);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->title, "f(x) = X^2");
    EXPECT_TRUE(drawn->home.has_value());  // a curve, not the note for nothing finite

    EXPECT_EQ(after("3√X", "Graph"), "3√X");
    EXPECT_EQ(plot_windows().size(), 2u);
    EXPECT_EQ(after("8", "+"), "8+");  // the calculator stays usable
}

TEST_F(ControllerTest, AFailedGraphPressShowsSyntaxErrorAndSaysWhy) {
    const std::pair<std::string, std::string> cases[] = {
        {"2X", "Write 2*X for 2X"},
        {"X!", "! is not part of a formula"},
        {"1/0", "A constant part of the formula divides by 0"},
        {"X+10.0^400", "A power in the formula is beyond 1.8e+308"},
        {"X*2^2000*1.0", "A constant in the formula is beyond 1.8e+308"},
        {"", "The display is empty; type a formula first"},
        {"(X+1", "A bracket is never closed; add )"},
        {"X+", "The formula ends where a value is missing"},
        {"X2", "X2 is unknown; a formula knows X and sqrt"},
        {"√-X", "√ needs a number, X or a bracket after it"},
        {"9^9^9", "Too large: the limit is about 1.26 million digits"},
    };
    for (const auto& [formula, line] : cases) {
        SCOPED_TRACE(formula);
        EXPECT_EQ(after(formula, "Graph"), "SYNTAX ERROR");
        const std::string written = take(trace);
        EXPECT_EQ(written.rfind("Chyba ve výrazu: Error: ", 0), 0u) << written;
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
        EXPECT_EQ(app.window().message_text(), line);
        EXPECT_EQ(take(reports), "");
        press("C");
        EXPECT_EQ(app.window().message_text(), "");  // until the next key
    }
    EXPECT_TRUE(plot_windows().empty());
}

TEST_F(ControllerTest, AGraphFailureLineKeepsTheEngineMessage) {
    EXPECT_EQ(after("2X", "Graph"), "SYNTAX ERROR");
    EXPECT_EQ(take(trace), "Chyba ve výrazu: Error: A number cannot run into a letter: '2X'.\n");
}

}  // namespace
