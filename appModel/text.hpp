/**
 * @file text.hpp
 * @brief The one place that reads UTF-8 and makes text safe for a single line.
 * @details The tokenizer, the graph lexer and the window's reports all quote
 *          characters of the display in messages. They share one validity
 *          rule, so a byte that one of them calls a stray is a stray for all,
 *          and one escaping form, so a control character never splits a line
 *          of the trace or of a report, nor drives the terminal.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace calc::text {

/**
 * @brief ASCII digit test that ignores the locale.
 * @return true for '0' to '9'
 */
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

/**
 * @brief ASCII letter test that ignores the locale.
 * @return true for 'a' to 'z' and 'A' to 'Z'
 */
constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/**
 * @brief Length of the UTF-8 character that starts at a position.
 * @param pos a position inside it
 * @return 1 to 4 for a well-formed character; 0 for a byte that starts none
 *         (a stray continuation byte, an overlong form, a surrogate, a code
 *         point beyond U+10FFFF, or a sequence cut short by the end)
 */
std::size_t char_length(std::string_view text, std::size_t pos);

/**
 * @brief Byte offsets where the text's characters start, in order.
 * @details A byte that starts no well-formed character (char_length() is 0)
 *          counts as one character of its own: removing the last character
 *          or cutting after n characters never takes a stray byte together
 *          with the character before it, nor leaves half of one behind.
 */
std::vector<std::size_t> char_starts(std::string_view text);

/**
 * @brief The character at a position, as a one-line message may quote it.
 * @param pos index of the character's first byte
 * @return the whole character; a control character, or a byte that starts no
 *         well-formed character, as \\xHH
 */
std::string quote_char(std::string_view text, std::size_t pos);

/**
 * @brief A text made safe for one line of a terminal or log.
 * @param text any bytes
 * @return the text with every control character and every byte that starts
 *         no well-formed character written as \\xHH; everything else unchanged
 */
std::string escape_line(std::string_view text);

/** @brief A placeholder of a form and the text that stands for it. */
struct Fill {
    std::string_view mark;  ///< as the form writes it, such as "{op}"
    std::string_view value;
};

/**
 * @brief A form with each placeholder replaced by its text.
 * @details Only the form is scanned: a value that holds braces, even a mark,
 *          is copied as it is. Where marks overlap, the first listed wins; a
 *          brace that starts no mark stays.
 */
std::string fill_in(std::string_view form, std::initializer_list<Fill> fills);

}  // namespace calc::text
