/**
 * @file equals.cpp
 * @brief The "=" press without the window.
 */
#include "appCore/equals.hpp"

#include "appModel/calculator.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace calc {
namespace {

/** @brief Sequences that can only come from a doubled operator key. */
constexpr std::array<std::string_view, 6> kDoubledOperators{"**", "++", "//", "--", "\u221A\u221A", "^^"};

/** @brief Characters after which a "-" is a sign rather than an operator. */
constexpr std::string_view kSignFollows = "+-*/(";

/** @brief Characters the tokenizer skips without ending a number. */
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

/** @brief Failure of a press whose expression has no value (empty, or "()"). */
constexpr const char* kNoValueMessage = "Error: The expression has no value.";

/** @brief Display texts of the two evaluation results that are not values. */
constexpr std::array<std::pair<std::string_view, const char*>, 2> kResultMessages{{
    {kErrorResult, kInvalidExprDisplay},
    {kDivZeroResult, kDivByZeroDisplay},
}};

/**
 * @brief Length of the UTF-8 character starting at a position.
 * @param text the text
 * @param i a position inside it
 * @return 1 to 4 for a well-formed character, 0 for a byte that starts none
 *         (stray continuation byte, overlong form, surrogate, truncated sequence)
 */
std::size_t utf8_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    // Lead byte range, then the allowed range of the byte after it (excludes
    // overlong forms, surrogates and code points beyond U+10FFFF).
    /** @brief One well-formed range of lead and second bytes and the length it starts. */
    struct Form {
        unsigned char lead_lo, lead_hi, next_lo, next_hi;
        std::size_t length;
    };
    static constexpr std::array<Form, 7> kForms{{
        {0xC2, 0xDF, 0x80, 0xBF, 2},
        {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3},
        {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF4, 0x80, 0xBF, 4},
    }};
    for (const Form& f : kForms) {
        if (lead < f.lead_lo || lead > f.lead_hi) continue;
        if (i + f.length > text.size()) return 0;
        if (byte(i + 1) < f.next_lo || byte(i + 1) > f.next_hi) return 0;
        for (std::size_t k = 2; k < f.length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
        }
        return f.length;
    }
    return 0;
}

/**
 * @brief Whether a character is a token of its own.
 * @param c one whole character
 * @return true for + - * / ( ) ! = √ ^
 */
bool is_single_token(std::string_view c) {
    if (c == "=") return true;
    const Operator kind = convert_op_to_enum(c);
    return kind != Operator::OPERAND && kind != Operator::DOLLAR;
}

/**
 * @brief Writes one labelled trace line: the label, one more space, the value.
 * @param trace the trace stream
 * @param label a label ending with ": "
 * @param value the value
 */
void trace_line(std::ostream& trace, std::string_view label, std::string_view value) {
    trace << label << ' ' << value << '\n';
}

/**
 * @brief The postfix list as ['2', '3', '+', '='].
 * @param postfix the list
 * @return its text
 */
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
 * @param value the double
 * @param t double_text(value)
 * @return the text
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

}  // namespace

std::string basic_syntax_error_handle(std::string_view expression) {
    for (std::string_view doubled : kDoubledOperators) {
        if (expression.find(doubled) != std::string_view::npos) return "ERROR";
    }
    return "ok";
}

std::vector<std::string> tokenize(std::string_view expression) {
    std::vector<std::string> tokens;
    std::string number;
    std::string_view previous;  // the character before the current one
    for (std::size_t i = 0; i < expression.size();) {
        const std::size_t length = utf8_length(expression, i);
        if (length == 0) {
            char name[8];
            std::snprintf(name, sizeof name, "\\x%02X", static_cast<unsigned char>(expression[i]));
            throw EvaluationError(std::string(kInvalidCharMessage) + name);
        }
        const std::string_view c = expression.substr(i, length);
        if (c == "-" && (i == 0 || (previous.size() == 1 && kSignFollows.find(previous) != std::string_view::npos))) {
            number += c;
        } else if (c.size() == 1 && ((c[0] >= '0' && c[0] <= '9') || c[0] == '.')) {
            number += c;
        } else if (is_single_token(c)) {
            if (!number.empty()) tokens.push_back(std::exchange(number, std::string()));
            tokens.emplace_back(c);
        } else if (c.size() != 1 || kWhiteSpace.find(c) == std::string_view::npos) {
            throw EvaluationError(std::string(kInvalidCharMessage) + std::string(c));
        }
        previous = c;
        i += length;
    }
    if (!number.empty()) tokens.push_back(std::move(number));
    return tokens;
}

std::string evaluate_equals(const std::string& expression, std::ostream& trace) {
    if (basic_syntax_error_handle(expression) == "ERROR") return kSyntaxErrorDisplay;
    const std::string text = expression + "=";
    trace_line(trace, "Expression: ", text);
    Calculator calculator(text);
    trace << "CREATED CALCULATOR\n";
    const std::vector<std::string> tokens = tokenize(calculator.expression);
    trace << "TOKENIZED\n";
    for (const std::string& token : tokens) trace_line(trace, "TOKENS: ", token);
    calculator.postfix = calculator.convert_to_postfix(tokens);
    trace_line(trace, "CONVERTED TO POSTFIX: ", postfix_text(calculator.postfix));
    calculator.result = calculator.eval_postfix_expr(calculator.postfix, trace);
    const std::string text_form = as_text(calculator.result);
    trace_line(trace, "RESULT: ", text_form);
    if (calculator.result.is_empty()) throw EvaluationError(kNoValueMessage);
    return display_of(calculator.result, text_form);
}

}  // namespace calc
