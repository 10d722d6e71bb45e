/**
 * @file test_hostile_input.cpp
 * @brief Nasty display texts through "=" and "Graph" on the real window: each
 *        press ends with a result, a message, a plot or one report line, and
 *        the window keeps working afterwards.
 * @details No test here measures time: the size bound and the nesting limit
 *          are what keep each press short, and a press that did not end would
 *          hang the test run, which is the failure this guards against.
 */
#include "controller_fixture.hpp"
#include "tcl_call.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/** @brief What a press must end in. */
enum class Outcome {
    Shows,    ///< the display shows the expected text
    Reports,  ///< one line on standard error, display unchanged
    Plots,    ///< a plot window opens, display unchanged
};

/** @brief One hostile display text, the key pressed on it and what must follow. */
struct HostileCase {
    const char* name;      ///< short label for failure messages
    std::string text;      ///< the display text
    const char* key;       ///< "=" or "Graph"
    Outcome outcome;       ///< what the press ends in
    std::string shown{};   ///< the display afterwards, for Outcome::Shows
};

/** @brief A text repeated. */
std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

/** @brief Lines in a captured output. */
long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

/** @brief A controller with its window, pressed through the keys' own Tcl command. */
class HostileInputTest : public ControllerFixture {
protected:
    /** @brief Checks that the window still edits and evaluates: C 2 + 3 = shows 5. */
    void expect_still_working(const char* after) {
        for (const char* key : {"C", "2", "+", "3", "="}) press(key);
        take(trace);
        EXPECT_EQ(display(), "5") << "after " << after;
    }
};

TEST_F(HostileInputTest, EveryPressEndsAsItShouldAndTheWindowKeepsWorking) {
    const std::string sum_of_ones = repeat("1+", 9999) + "1";  // 19,999 characters
    const std::string nested = repeat("(", 5000) + "2" + repeat(")", 5000);
    const std::string nested_roots = repeat("\u221A(", 5000) + "X" + repeat(")", 5000);
    const HostileCase cases[] = {
        {"long sum", sum_of_ones, "=", Outcome::Shows, "10000"},
        {"long sum", sum_of_ones, "Graph", Outcome::Plots},
        {"5000 brackets", nested, "=", Outcome::Shows, "2"},
        {"5000 brackets", nested, "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"5000 open brackets", repeat("(", 5000), "=", Outcome::Shows, "INVALID EXPR"},
        {"5000 open brackets", repeat("(", 5000), "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"5000 nested roots", nested_roots, "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"500 roots in a row", repeat("2\u221A", 500) + "2", "=", Outcome::Shows, "1"},
        {"500 roots in a row", repeat("2\u221A", 500) + "2", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"500 bare roots", repeat("\u221A", 500) + "X", "=", Outcome::Shows, "SYNTAX ERROR"},
        {"500 bare roots", repeat("\u221A", 500) + "X", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"20000 digits", repeat("9", 20000), "=", Outcome::Reports},
        {"20000 digits", repeat("9", 20000), "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"huge power chain", repeat("9^", 300) + "9", "=", Outcome::Reports},
        {"factorial of a factorial", "9!!", "=", Outcome::Reports},
        {"message letters", "SYNTAX ERROR5", "=", Outcome::Reports},
        {"message letters", "INVALID EXPR", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"message letters", "DIV BY ZERO+1", "=", Outcome::Reports},
        {"control characters", "1\x01+\x1b[2J2", "=", Outcome::Reports},
        {"control characters", "X\x07+\r1", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"white space", "\t1 +\v2\f", "=", Outcome::Shows, "3"},
        {"invalid UTF-8", "2\xff\xfe" "3", "=", Outcome::Reports},
        {"invalid UTF-8", "X\xc3", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"emoji", "2\U0001F600+3", "=", Outcome::Reports},
        {"emoji", "X\U0001F600", "Graph", Outcome::Shows, "SYNTAX ERROR"},
        {"empty", "", "=", Outcome::Reports},
        {"empty group", "()", "Graph", Outcome::Shows, "SYNTAX ERROR"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.key);
        app.window().set_display(c.text);
        const std::string before = display();  // as the window holds it
        const std::size_t windows = plot_windows().size();
        take(trace);
        take(reports);
        press(c.key);
        const std::string report = take(reports);
        const std::string lines_written = take(trace);
        switch (c.outcome) {
        case Outcome::Shows:
            EXPECT_EQ(display(), c.shown);
            EXPECT_EQ(report, "");
            break;
        case Outcome::Reports:
            EXPECT_EQ(display(), before);
            EXPECT_EQ(lines(report), 1) << report.substr(0, 200);
            break;
        case Outcome::Plots:
            EXPECT_EQ(display(), before);
            EXPECT_EQ(report, "");
            EXPECT_EQ(plot_windows().size(), windows + 1);
            break;
        }
        if (c.key == std::string("Graph") && c.shown == "SYNTAX ERROR") {
            EXPECT_EQ(lines_written.rfind("Chyba ve výrazu: ", 0), 0u) << lines_written.substr(0, 200);
            EXPECT_EQ(lines(lines_written), 1) << lines_written.substr(0, 200);
        }
        expect_still_working(c.name);
    }
}

TEST_F(HostileInputTest, AResultOfTheMostDigitsTakesMoreKeys) {
    app.window().set_display("1558!");
    press("=");
    const std::string digits = display();
    EXPECT_EQ(digits.size(), 4300u);

    // Raised to 0 it is 1 again.
    for (const char* key : {"^", "0", "="}) press(key);
    EXPECT_EQ(display(), "1");

    // One digit more cannot be shown, and its factorial is refused by the size bound:
    // each is reported and leaves the display as it was.
    for (const char* more : {"1", "!"}) {
        app.window().set_display(digits);
        press(more);
        const std::string before = display();
        take(reports);
        press("=");
        EXPECT_EQ(lines(take(reports)), 1) << more;
        EXPECT_EQ(display(), before) << more;
    }
    expect_still_working("the 4300-digit result");
}

}  // namespace
