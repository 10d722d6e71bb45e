/**
 * @file equals.hpp
 * @brief The whole press of "=" without the window: pre-check, tokenizer,
 *        conversion, evaluation, trace and the text the display shows.
 * @details Free functions so that tests, benchmarks and fuzzers drive the
 *          engine without Tk; the controller's methods forward to them.
 */
#pragma once

#include "value.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

/** @brief Display text when the pre-check refuses the expression. */
inline constexpr const char* kSyntaxErrorDisplay = "SYNTAX ERROR";
/** @brief Display text when evaluation answers "ERROR". */
inline constexpr const char* kInvalidExprDisplay = "INVALID EXPR";
/** @brief Display text when evaluation answers "ERROR DIV 0". */
inline constexpr const char* kDivByZeroDisplay = "DIV BY ZERO";

/**
 * @brief Cheap textual pre-check for doubled operators.
 * @param expression the display text
 * @return "ERROR" when it contains "**", "++", "//", "--", "√√" or "^^"; otherwise "ok"
 */
std::string basic_syntax_error_handle(std::string_view expression);

/**
 * @brief Splits an expression into number tokens and one-character operator tokens.
 * @details A "-" at the start or after + - * / ( is a sign and starts a number;
 *          white space is skipped without ending a number. "√" is one character.
 * @param expression UTF-8 text
 * @return the tokens in order (none for the empty text)
 * @exception EvaluationError "Neplatný znak ve výrazu: " followed by the first
 *            character that fits no rule (a whole UTF-8 character; a control
 *            character or a byte that is not valid UTF-8 is written as \\xHH);
 *            its cause tells X, a word left in the display and the e of a
 *            number such as 1e+16 from any other character
 */
std::vector<std::string> tokenize(std::string_view expression);

/**
 * @brief One press of "=" from display text to display text.
 * @details Writes the trace of every stage to trace (nothing when the pre-check
 *          refuses). A failure leaves the lines written so far in the trace.
 * @param expression the unchanged display text
 * @return the new display text
 * @exception EvaluationError from the tokenizer, the conversions, the math
 *            library, the size bound or the display rule; the display keeps its text
 */
std::string evaluate_equals(const std::string& expression, std::ostream& trace);

}  // namespace calc
