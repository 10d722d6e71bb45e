/**
 * @file test_display.cpp
 * @brief What a person sees on the real window: a long result shown whole in a
 *        smaller font, and the reason of a failed press in the display's row.
 */
#include "controller_fixture.hpp"
#include "equals.hpp"
#include "failure_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

TEST_F(DisplayTest, AResultTooLongForTheSmallestFontSaysItGoesOn) {
    settle();
    evaluate("1558!");
    const std::string digits = display();
    ASSERT_EQ(digits.size(), 4300u);
    EXPECT_EQ(font_size(), kFloorSize);
    EXPECT_EQ(view().first, 0.0);

    // The marker stands right of the text, outside it, in the display's row.
    Tcl_Interp* in = app.window().interp();
    const Box entry = box_of(in, ".display"), marker = box_of(in, ".more");
    ASSERT_EQ(tcl::call(in, "winfo", "ismapped", ".more"), "1");
    EXPECT_FALSE(marker.overlaps(entry));
    EXPECT_EQ(marker.x, entry.x + entry.width);
    EXPECT_EQ(marker.y, entry.y);
    // The line counts the digits in view, and the display ends where a whole one does.
    const std::string note = app.window().message_text();
    int shown = 0;
    std::istringstream(note.substr(std::string("Showing ").size())) >> shown;
    EXPECT_EQ(note, "Showing " + std::to_string(shown) + " of 4300 digits — select and copy for all");
    const auto char_box = [&](int index) {
        std::istringstream bbox(tcl::call(in, ".display", "bbox", index));
        Box b{};
        bbox >> b.x >> b.y >> b.width >> b.height;
        return b;
    };
    const int inner_right = entry.width - 1;  // inside the entry's one-pixel border
    EXPECT_LE(char_box(shown - 1).x + char_box(shown - 1).width, inner_right);
    EXPECT_GE(char_box(shown).x, inner_right);
    EXPECT_EQ(tcl::call(in, ".message", "cget", "-foreground"), calc::theme::kNote.tk_name().data());

    // Select-all and copy take the whole text, not what is in view.
    tcl::call(in, "event", "generate", ".display", "<<SelectAll>>");
    tcl::call(in, "event", "generate", ".display", "<<Copy>>");
    EXPECT_EQ(tcl::call(in, "clipboard", "get"), digits);

    // Typing after it keeps the end in view, the marker on the side where the text goes on.
    press("+");
    settle();
    EXPECT_EQ(view().second, 1.0);
    EXPECT_EQ(app.window().message_text(), "");
    EXPECT_EQ(box_of(in, ".more").x + box_of(in, ".more").width, box_of(in, ".display").x);
    press("C");
    settle();
    EXPECT_EQ(tcl::call(in, "winfo", "ismapped", ".more"), "0");
}

TEST_F(DisplayTest, TheMessageLineCoversNoGlyphOfTheTextAndMovesNoKey) {
    settle();
    Tcl_Interp* in = app.window().interp();
    const std::vector<std::string> keys = key_paths(in);
    std::vector<Box> key_boxes;
    for (const std::string& k : keys) key_boxes.push_back(box_of(in, k));
    const Box window = box_of(in, ".");

    // Texts that fill the display's row at several sizes, with brackets and a
    // minus for the lowest and highest glyphs, and one that goes on past it.
    const Box entry = box_of(in, ".display");
    const int inner = entry.width - 2 * 1 - 2;
    const auto filling = [&](int size) {
        const int glyph = std::stoi(tcl::call(in, "font", "measure",
                                              tcl::list({tcl::obj(tcl::call(in, "font", "actual", "CalcDisplay",
                                                                            "-family")),
                                                         tcl::obj(size)}),
                                              "8"));
        std::string text;
        for (int i = 0; i < inner / glyph; ++i) text += "(5/2)!^-1"[i % 9];
        return text;
    };
    std::string failure;  // the line of a real failure, with its own length and letters
    try {
        std::ostringstream ignored;
        calc::evaluate_equals("2^-1", ignored);
    } catch (const calc::EvaluationError& e) {
        failure = calc::person_message(e, calc::FailedKey::Equals);
    }
    ASSERT_FALSE(failure.empty());
    for (const int size : {36, 30, 24, 18, 14, 10}) {
        const std::string text = filling(size);
        SCOPED_TRACE(text);
        for (const std::string& line : {failure, std::string("Square roots of gjpqy")}) {
            app.window().set_display(text);
            app.window().show_message(line);
            settle();
            ASSERT_EQ(app.window().message_text(), line);
            const Box display = box_of(in, ".display"), message = box_of(in, ".message");
            // The text's box as the entry draws it: centred on its baseline, ascent over descent.
            const int ascent = std::stoi(tcl::call(in, "font", "metrics", "CalcDisplay", "-ascent"));
            const int descent = std::stoi(tcl::call(in, "font", "metrics", "CalcDisplay", "-descent"));
            const int baseline = display.y + (display.height + ascent - descent) / 2;
            const int width = std::stoi(tcl::call(in, "font", "measure", "CalcDisplay", text));
            const Box ink{display.x + 2, baseline - ascent, std::min(width, display.width - 4), ascent + descent};
            EXPECT_FALSE(message.overlaps(ink)) << "font size " << font_size();
            EXPECT_FALSE(message.overlaps(display)) << "font size " << font_size();
            EXPECT_TRUE(message.x >= 0 && message.y >= 0 && message.x + message.width <= window.width &&
                        message.y + message.height <= window.height);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                EXPECT_EQ(box_of(in, keys[i]), key_boxes[i]) << keys[i];
                EXPECT_FALSE(message.overlaps(key_boxes[i])) << keys[i];
            }
            EXPECT_EQ(box_of(in, "."), window);
        }
        press("C");
    }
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
