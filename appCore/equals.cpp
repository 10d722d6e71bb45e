/**
 * @file equals.cpp
 * @brief The "=" press without the window.
 */
#include "equals.hpp"

#include "calculator.hpp"
#include "text.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace calc {
namespace {

/** @brief What the pre-check answers for a text it refuses. */
constexpr const char* kPrecheckRefused = "ERROR";

/** @brief Characters the tokenizer skips without ending a number. */
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

/** @brief Display texts of the two evaluation results that are not values. */
constexpr std::array<std::pair<std::string_view, const char*>, 2> kResultMessages{{
    {kErrorResult, kInvalidExprDisplay},
    {kDivZeroResult, kDivByZeroDisplay},
}};

/** @brief Writes one labelled trace line: the label (ending with ": "), one more space, the value. */
void trace_line(std::ostream& trace, std::string_view label, std::string_view value) {
    // The display text is not always made by the keys: it must stay one line.
    trace << label << ' ' << text::escape_line(value) << '\n';
}

/** @brief The postfix list as ['2', '3', '+', '=']. */
std::string postfix_text(const std::vector<std::string>& postfix) {
    std::string out = "[";
    for (std::size_t i = 0; i < postfix.size(); ++i) {
        if (i > 0) out += ", ";
        out += '\'' + postfix[i] + '\'';
    }
    return out + "]";
}

/**
 * @brief Display text of a double: its text form without a final ".0".
 * @param t double_text(value)
 * @exception EvaluationError for an infinity or not-a-number, which have no integer form
 */
std::string double_display(double value, const std::string& t) {
    if (std::isfinite(value) && !t.ends_with(".0")) return t;
    // Through the integer, so -0.0 shows 0 and inf/nan fail.
    return integer_text(as_integer(Value(value)));
}

/**
 * @brief The display text of a result whose text form is already known.
 * @details The trace has just written that form; reusing it spares a second
 *          decimal conversion of a BigInt of thousands of digits.
 * @param result the evaluation's outcome, not the empty value
 * @param t as_text(result)
 * @return the display text
 * @exception EvaluationError for an infinity or not-a-number
 */
std::string display_of(const Value& result, const std::string& t) {
    if (const double* d = result.number()) return double_display(*d, t);
    if (result.integer() != nullptr) return t;
    for (const auto& [outcome, message] : kResultMessages) {
        if (t == outcome) return message;
    }
    const bool has_point = t.find('.') != std::string::npos;
    if (has_point && t.back() != '0') return t;  // 5.5 and .5 as typed
    if (has_point) {                             // 2.50 shows 2.5
        const double d = as_double(result);
        return double_display(d, double_text(d));
    }
    return integer_text(as_integer(result));  // 007 shows 7
}

/** @brief Why the tokenizer has no rule for the character at i, told from its neighbours. */
Failure invalid_character(std::string_view expression, std::size_t i, std::string_view c) {
    if (c == "X" || c == "x") return Failure::VariableInEquals;
    const auto letter_at = [&](std::size_t at) { return at < expression.size() && text::is_letter(expression[at]); };
    if (c.size() == 1 && text::is_letter(c[0]) && letter_at(i + 1)) return Failure::MessageInDisplay;
    const bool after_number = i > 0 && (text::is_digit(expression[i - 1]) || expression[i - 1] == '.');
    if ((c == "e" || c == "E") && after_number) return Failure::ExponentInDisplay;
    return Failure::InvalidCharacter;
}

}  // namespace

std::string basic_syntax_error_handle(std::string_view expression) {
    for (const OperatorInfo& op : operator_table()) {
        if (!op.refused_twice) continue;
        std::string doubled(op.text);
        doubled += op.text;
        if (expression.find(doubled) != std::string_view::npos) return kPrecheckRefused;
    }
    return "ok";
}

std::vector<std::string> tokenize(std::string_view expression) {
    std::vector<std::string> tokens;
    std::string number;
    std::string_view previous;  // the character before the current one
    for (std::size_t i = 0; i < expression.size();) {
        const std::size_t length = text::char_length(expression, i);
        if (length == 0) throw EvaluationError(Failure::InvalidCharacter, {.text = text::quote_char(expression, i)});
        const std::string_view c = expression.substr(i, length);
        const OperatorInfo* op = find_operator(c);
        if (c == "-" && minus_is_sign_after(previous)) {
            number += c;
        } else if (c.size() == 1 && (text::is_digit(c[0]) || c[0] == '.')) {
            number += c;
        } else if ((op != nullptr && op->typed) || c == kEndToken) {
            if (!number.empty()) tokens.push_back(std::exchange(number, std::string()));
            tokens.emplace_back(c);
        } else if (c.size() != 1 || kWhiteSpace.find(c) == std::string_view::npos) {
            throw EvaluationError(invalid_character(expression, i, c), {.text = text::quote_char(expression, i)});
        }
        previous = c;
        i += length;
    }
    if (!number.empty()) tokens.push_back(std::move(number));
    return tokens;
}

std::string evaluate_equals(const std::string& expression, std::ostream& trace) {
    if (basic_syntax_error_handle(expression) == kPrecheckRefused) return kSyntaxErrorDisplay;
    const std::string text = expression + "=";
    trace_line(trace, "Expression: ", text);
    Calculator calculator(text);
    trace << "CREATED CALCULATOR\n";
    const std::vector<std::string> tokens = tokenize(calculator.expression);
    trace << "TOKENIZED\n";
    for (const std::string& token : tokens) trace_line(trace, "TOKENS: ", token);
    calculator.postfix = calculator.convert_to_postfix(tokens);
    trace_line(trace, "CONVERTED TO POSTFIX: ", postfix_text(calculator.postfix));
    try {
        calculator.result = calculator.eval_postfix_expr(calculator.postfix, trace);
    } catch (const EvaluationError& error) {
        if (error.kind() != Failure::MissingOperand) throw;
        throw explain_missing_value(tokens, error);
    }
    const std::string text_form = as_text(calculator.result);
    trace_line(trace, "RESULT: ", text_form);
    if (calculator.result.is_empty()) throw explain_missing_value(tokens, EvaluationError(Failure::NoValue));
    return display_of(calculator.result, text_form);
}

}  // namespace calc
