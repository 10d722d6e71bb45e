/**
 * @file test_text.cpp
 * @brief Tests of the shared UTF-8 rule and the one-line escaping.
 */
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calc::text {
namespace {

TEST(Text, OneValidityRuleForEveryCharacter) {
    /** @brief Bytes and the length of the character they start with (0: none). */
    struct Case {
        std::string bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"7", 1},
        {"\u221A9", 3},            // the root key
        {"\u232B", 3},             // the backspace key
        {"\xC3\xA9", 2},           // é
        {"\xF0\x9F\x98\x80", 4},   // beyond the BMP
        {"\x80", 0},               // stray continuation byte
        {"\xC0\x80", 0},           // overlong NUL
        {"\xE0\x80\x80", 0},       // overlong three-byte form
        {"\xED\xA0\x80", 0},       // lone surrogate
        {"\xF4\x90\x80\x80", 0},   // beyond U+10FFFF
        {"\xE2\x88", 0},           // cut short by the end
        {"\xE2\x88" "9", 0},       // cut short by an ASCII byte
    };
    for (const Case& c : cases) EXPECT_EQ(char_length(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
}

TEST(Text, AStrayByteIsOneCharacterOfItsOwn) {
    /** @brief A text, where its characters start, and what removing the last one (the ⌫ key) leaves. */
    struct Case {
        std::string text;
        std::vector<std::size_t> starts;
        std::string without_last;
    };
    const Case cases[] = {
        {"2+3", {0, 1, 2}, "2+"},
        {"3\u221A27", {0, 1, 4, 5}, "3\u221A2"},
        {"1\U0001D11E", {0, 1}, "1"},                    // four bytes, one character
        {"1\U0001D11E\x80", {0, 1, 5}, "1\U0001D11E"},  // a stray continuation byte goes alone
        {"\xC3\xA9\x80\x80", {0, 2, 3}, "\xC3\xA9\x80"},
        {"1\xF0\x9D\x84", {0, 1, 2, 3}, "1\xF0\x9D"},  // a four-byte character cut short
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::vector<std::size_t> starts = char_starts(c.text);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(c.text.substr(0, starts.empty() ? 0 : starts.back()), c.without_last);
    }
}

TEST(Text, EscapingKeepsEveryLineOneLineAndEveryCharacterWhole) {
    /** @brief A text and its one-line form. */
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"3\u221A27+X", "3\u221A27+X"},
        {"1+\x1B[31m2", "1+\\x1B[31m2"},
        {"a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},
        {"\xED\xA0\x80!", "\\xED\\xA0\\x80!"},
        {"\xE2\x88", "\\xE2\\x88"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_line(c.text), c.line) << testing::PrintToString(c.text);
    EXPECT_EQ(quote_char("2\u221A", 1), "\u221A");
    EXPECT_EQ(quote_char("2\x1B", 1), "\\x1B");
}

TEST(Text, OnlyTheFormIsScannedForPlaceholders) {
    const auto fill = [](std::string_view form) {
        return fill_in(form, {{"{}", "{op}"}, {"{op}", "+"}, {"{next}", "X"}});
    };
    EXPECT_EQ(fill("'{op}' to {}."), "'+' to {op}.");  // a value holding a mark is copied as it is
    EXPECT_EQ(fill("{}{next}{op}"), "{op}X+");
    EXPECT_EQ(fill("{x} {op"), "{x} {op");               // braces that start no mark stay
    EXPECT_EQ(fill(""), "");
}

}  // namespace
}  // namespace calc::text
