/**
 * @file value.hpp
 * @brief The mixed value kinds of the "=" evaluation and their conversions.
 * @details An evaluation stack holds operand texts as typed, doubles from the
 *          arithmetic operations, exact integers from factorial and power, and
 *          the empty value of an empty stack. What the user finally sees
 *          depends on the kind, so the conversions live in one place.
 */
#pragma once

#include "numeric.hpp"

#include <string>
#include <variant>

namespace calc {

/**
 * @brief One entry of an evaluation stack.
 * @details Exactly one of: empty (std::monostate), an operand text, a double or
 *          a BigInt. Copied freely; it owns its content.
 */
class Value {
public:
    /** @brief The empty value. */
    Value() = default;
    /** @brief A text value. @param text the text, kept as it is */
    explicit Value(std::string text) : content(std::move(text)) {}
    /** @brief A text value. @param text the text, kept as it is */
    explicit Value(const char* text) : content(std::string(text)) {}
    /** @brief A double value. */
    explicit Value(double number) : content(number) {}
    /** @brief An exact integer value. */
    explicit Value(BigInt number) : content(std::move(number)) {}

    /** @return true for the empty value */
    bool is_empty() const { return std::holds_alternative<std::monostate>(content); }
    /** @return the text, or nullptr when this is not a text value */
    const std::string* text() const { return std::get_if<std::string>(&content); }
    /** @return the double, or nullptr when this is not a double value */
    const double* number() const { return std::get_if<double>(&content); }
    /** @return the integer, or nullptr when this is not a BigInt value */
    const BigInt* integer() const { return std::get_if<BigInt>(&content); }

    /**
     * @brief Whether this is a text value equal to the given text.
     * @return true only for a text value with exactly that content
     */
    bool is_text(std::string_view other) const {
        const std::string* t = text();
        return t != nullptr && *t == other;
    }

private:
    std::variant<std::monostate, std::string, double, BigInt> content;
};

/** @brief What a trace line shows for the empty value. */
inline constexpr const char* kEmptyValueText = "(empty)";

/**
 * @brief The value as a double.
 * @return a text's correctly rounded value (an infinity of its sign beyond the
 *         double range, a zero below it); a double itself; a BigInt's nearest double
 * @exception EvaluationError for a text that is not a plain decimal number, for a
 *            BigInt beyond the double range, and MissingOperand for the empty value
 */
double as_double(const Value& v);

/**
 * @brief The value as an exact integer.
 * @details A double must already be a whole number: silently truncating 2.5 to
 *          2 would show a result the user never asked for.
 * @param of the operand it is for, named in a failure (none for the display)
 * @exception EvaluationError for a text that is not an optionally signed digit run
 *            of at most 4300 digits, a double that is not a finite whole number,
 *            and the empty value
 */
BigInt as_integer(const Value& v, OperandOf of = {});

/**
 * @brief The value as text, for the trace and the display.
 * @return a text unchanged, a BigInt's digits, a double's shortest round-trip
 *         form, or kEmptyValueText for the empty value
 * @exception EvaluationError for a BigInt of more than 4300 digits
 */
std::string as_text(const Value& v);

/**
 * @brief Whether the value is numerically zero (negative zero included).
 * @exception EvaluationError when the value is not a number (see as_double)
 */
bool is_zero(const Value& v);

}  // namespace calc
