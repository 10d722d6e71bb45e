/**
 * @file test_display.cpp
 * @brief What a person sees on the real window: a long result shown whole in a
 *        smaller font, and the reason of a failed press in the display's row.
 */
#include "controller_fixture.hpp"
#include "equals.hpp"
#include "failure_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

namespace tcl = calc::tcl;

/** @brief Largest and smallest sizes the display's font takes. */
constexpr int kFullSize = 36;
constexpr int kFloorSize = 14;

/** @brief The controller's window, read back as a person would see it. */
class DisplayTest : public ControllerFixture {
protected:
    /** @brief Lays the window out, so sizes and views are the ones on screen. */
    void settle() { tcl::call(app.window().interp(), "update", "idletasks"); }

    /** @brief The display's font size now, in points. */
    int font_size() {
        const std::string font = tcl::call(app.window().interp(), ".display", "cget", "-font");
        return std::stoi(tcl::call(app.window().interp(), "font", "configure", font, "-size"));
    }

    /** @brief The part of the text in view: first and last fraction. */
    std::pair<double, double> view() {
        settle();
        std::istringstream in(tcl::call(app.window().interp(), ".display", "xview"));
        std::pair<double, double> v;
        in >> v.first >> v.second;
        return v;
    }

    /** @brief Sets the display, presses "=" and lets the window lay itself out. */
    void evaluate(const std::string& text) {
        app.window().set_display(text);
        press("=");
        settle();
    }
};

TEST_F(DisplayTest, ALongResultIsShownWholeInASmallerFontAndCBringsTheFullSizeBack) {
    settle();
    for (const char* text : {"2^64*1", "25!"}) {
        SCOPED_TRACE(text);
        evaluate(text);
        EXPECT_EQ(view(), std::make_pair(0.0, 1.0)) << display();
        EXPECT_LT(font_size(), kFullSize);
        EXPECT_GE(font_size(), kFloorSize);
        press("C");
        EXPECT_EQ(font_size(), kFullSize);
    }
}

TEST_F(DisplayTest, TypingPastTheWidthShrinksAndBackspaceRegrowsTheFont) {
    settle();
    // The longest run of 8s that fits at full size, then one more.
    std::string fits;
    while (true) {
        press("8");
        if (font_size() < kFullSize) break;
        fits += "8";
    }
    EXPECT_EQ(view().second, 1.0);
    press("⌫");
    EXPECT_EQ(display(), fits);
    EXPECT_EQ(font_size(), kFullSize);
    EXPECT_EQ(view(), std::make_pair(0.0, 1.0));
}

TEST_F(DisplayTest, AResultTooLongForTheSmallestFontShowsItsBeginning) {
    settle();
    evaluate("1558!");
    ASSERT_EQ(display().size(), 4300u);
    EXPECT_EQ(font_size(), kFloorSize);
    const auto [first, last] = view();
    EXPECT_EQ(first, 0.0);
    EXPECT_LT(last, 1.0);
    // Typing after it keeps the end in view, as always.
    press("+");
    EXPECT_EQ(view().second, 1.0);
}

TEST_F(DisplayTest, AFailedPressSaysWhyInTheWindowUntilTheNextKey) {
    settle();
    for (const char* text : {"\u221A9", "2^-1", "(5/2)!", "1559!", "2X"}) {
        SCOPED_TRACE(text);
        // What the engine itself says, and therefore what the report must say, word for word.
        std::optional<calc::EvaluationError> failure;
        try {
            std::ostringstream ignored;
            calc::evaluate_equals(text, ignored);
        } catch (const calc::EvaluationError& e) {
            failure = e;
        }
        ASSERT_TRUE(failure) << "the press does not fail";

        take(reports);
        evaluate(text);
        EXPECT_EQ(display(), text);
        EXPECT_EQ(take(reports), "Key \"=\" failed: " + std::string(failure->what()) + "\n");
        EXPECT_EQ(app.window().message_text(), calc::person_message(*failure, calc::FailedKey::Equals));
        EXPECT_FALSE(app.window().message_text().empty());

        press("7");
        EXPECT_EQ(app.window().message_text(), "");
    }
    // A press that works shows no line.
    evaluate("1+1");
    EXPECT_EQ(app.window().message_text(), "");
}

}  // namespace
