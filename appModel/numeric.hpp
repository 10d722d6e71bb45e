/**
 * @file numeric.hpp
 * @brief Exact integers and correctly rounded doubles shared by the "=" engine
 *        and the graph expression language.
 * @details Every conversion between text, exact integers and doubles goes
 *          through here, so both evaluators agree on rounding, on the
 *          4300-digit text limit and on the size bound that keeps GMP from
 *          ever seeing a result it would abort on.
 */
#pragma once

#include "evaluation_error.hpp"

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

/** @brief Arbitrary-precision signed integer. */
using BigInt = mpz_class;

/** @brief Most decimal digits an integer may have when read from or written to text. */
inline constexpr std::size_t kMaxDecimalDigits = 4300;

/**
 * @brief Largest exact integer result, in bits (about 1.26 million decimal digits).
 * @details A factorial, power or product whose result would be larger is refused
 *          before anything is computed.
 */
inline constexpr double kMaxResultBits = 4194304.0;

/**
 * @brief Budget of exact-integer result bits for one whole evaluation.
 * @details Bounds a chain of large operations in one press, not only each one.
 */
inline constexpr double kMaxEvaluationBits = 1.5 * kMaxResultBits;

/**
 * @brief Tells whether a text is a plain decimal number.
 * @return true for an optional "+" or "-", then digits with at most one ".",
 *         at least one digit in all (5., .5, -007 are numbers; ".", "-", 1.2.3 are not)
 */
bool is_decimal_text(std::string_view text);

/**
 * @brief Nearest double to a decimal text, ties to even.
 * @details Beyond the double range the result is an infinity of the text's sign;
 *          below it, a zero of that sign. Locale independent.
 * @param text a decimal number, optionally signed, optionally with an exponent
 *        part (e or E, optional sign, digits); the caller has checked the form
 * @return the correctly rounded double
 */
double nearest_double(std::string_view text);

/** @brief The operator operand a conversion works for, so its failure can name it; empty for none. */
struct OperandOf {
    std::string_view op;
    Side side = Side::None;  ///< which of its operands
};

/**
 * @brief Reads a decimal integer text.
 * @param text optional sign and one or more digits (leading zeros allowed)
 * @param of what the integer is for
 * @exception EvaluationError when the text is not of that form (IntegerWithPoint
 *            for a whole number written with a point) or has more than
 *            kMaxDecimalDigits digits
 */
BigInt parse_integer(std::string_view text, OperandOf of = {});

/**
 * @brief Decimal text of an integer, "-" first when negative.
 * @exception EvaluationError when it has more than kMaxDecimalDigits digits
 *            (checked before any conversion work is done)
 */
std::string integer_text(const BigInt& value);

/**
 * @brief Nearest double to an integer, ties to even.
 * @exception EvaluationError when the rounded magnitude exceeds the largest finite double
 */
double integer_to_double(const BigInt& value);

/**
 * @brief Correctly rounded double quotient of two integers.
 * @param denominator divisor, not zero
 * @return the nearest double to numerator / denominator (subnormals rounded once);
 *         an infinity of the quotient's sign when it is beyond the double range
 */
double quotient_to_double(const BigInt& numerator, const BigInt& denominator);

/**
 * @brief Shortest round-trip text of a double.
 * @details nan, inf, -inf; zeros as 0.0 and -0.0; otherwise the shortest digits
 *          that read back to the same double, positional for decimal exponents
 *          from -4 to 15 (1000000000000000.0, 0.0001) and with an exponent
 *          otherwise (1e+16, 1e-05, 1.8446744073709552e+19).
 */
std::string double_text(double value);

/**
 * @brief Most operand bits all exact-integer operations of one graph formula may read together.
 * @details The size bound limits how large an integer may get, but a long text
 *          can still reuse one huge integer thousands of times (2**4000000+1+1+...).
 *          Charging every operation by its operands' sizes bounds the total
 *          time to a few milliseconds while leaving room for any sensible formula.
 */
inline constexpr double kMaxEvaluationOperandBits = 8 * kMaxResultBits;

/**
 * @brief The exact-integer work one evaluation may still do.
 * @details One budget is made per evaluation (one press of "=", one graph
 *          formula) and handed to everything that charges it, so whether an
 *          operation is refused depends only on what that evaluation did before.
 *          Two accounts: the bits of the results made (every factorial, power
 *          and product, each also bounded by kMaxResultBits) and the bits of
 *          the operands read (the graph language's integer operations).
 */
class WorkBudget {
public:
    /**
     * @brief Refuses an estimated result over the size bound or over what is left, then draws it.
     * @param bits estimated size of the result in bits
     * @exception EvaluationError with kTooLargeMessage
     */
    void charge_result(double bits);

    /**
     * @brief Draws the operand bits of one exact operation on two integers.
     * @exception EvaluationError with kTooLargeMessage when the total goes over kMaxEvaluationOperandBits
     */
    void charge_operands(const BigInt& a, const BigInt& b);

private:
    double result_bits_left = kMaxEvaluationBits;           ///< result bits still allowed
    double operand_bits_left = kMaxEvaluationOperandBits;  ///< operand bits still allowed
};

/**
 * @brief Refuses a power whose exact result would exceed the size bound.
 * @details Decided by the estimate exponent × log2|base| alone; bases 0, 1 and -1
 *          pass for any exponent.
 * @param exponent a non-negative exponent
 * @param budget the evaluation's budget, charged with the result's size
 * @exception EvaluationError with kTooLargeMessage when too large
 */
void check_power_size(const BigInt& base, const BigInt& exponent, WorkBudget& budget);

/**
 * @brief Refuses a factorial whose exact result would exceed the size bound.
 * @details Decided by log2 of Gamma(n + 1).
 * @param n a non-negative integer
 * @param budget the evaluation's budget, charged with the result's size
 * @exception EvaluationError with kTooLargeMessage when too large
 */
void check_factorial_size(const BigInt& n, WorkBudget& budget);

/**
 * @brief Refuses a product whose exact result would exceed the size bound.
 * @param budget the evaluation's budget, charged with the result's size
 * @exception EvaluationError with kTooLargeMessage when too large
 */
void check_product_size(const BigInt& a, const BigInt& b, WorkBudget& budget);

}  // namespace calc
