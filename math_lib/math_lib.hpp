/**
 * @file math_lib.hpp
 * @brief The arithmetic behind the "=" key and its refusals.
 * @details Pure functions; they know nothing of tokens, stacks or the display.
 *          Every refusal raises an EvaluationError of its own cause, whose
 *          message is the fixed text named below.
 */
#pragma once

#include "numeric.hpp"

namespace calc::math_lib {

/**
 * @brief Sum of two doubles.
 * @return a + b, rounded to nearest; overflow gives an infinity
 */
double add(double a, double b);

/**
 * @brief Difference of two doubles.
 * @return a - b, rounded to nearest; overflow gives an infinity
 */
double sub(double a, double b);

/**
 * @brief Product of two doubles.
 * @return a × b, rounded to nearest; overflow gives an infinity
 */
double mul(double a, double b);

/**
 * @brief Quotient of two doubles.
 * @exception EvaluationError kDivisionByZeroMessage when b is zero
 */
double div(double a, double b);

/**
 * @brief Exact factorial, as one evaluation's step.
 * @param budget the evaluation's work budget, charged with the result's size
 * @exception EvaluationError kNegativeFactorialMessage for n < 0;
 *            kTooLargeMessage when n! would exceed the size bound or the budget
 */
BigInt fac(const BigInt& n, WorkBudget& budget);

/**
 * @brief Exact factorial on its own: only the size bound of one result applies.
 * @exception EvaluationError as fac(n, budget)
 */
BigInt fac(const BigInt& n);

/**
 * @brief Exact power, as one evaluation's step.
 * @details Bases 0, 1 and -1 are answered for any non-negative exponent, even
 *          one far too large for a machine word, since their results stay small.
 * @param budget the evaluation's work budget, charged with the result's size
 * @return x to the power y (1 when y is 0, also for x = 0)
 * @exception EvaluationError kNegativeExponentMessage for y < 0;
 *            kTooLargeMessage when the result would exceed the size bound or the budget
 */
BigInt power(const BigInt& x, const BigInt& y, WorkBudget& budget);

/**
 * @brief Exact power on its own: only the size bound of one result applies.
 * @return x to the power y
 * @exception EvaluationError as power(x, y, budget)
 */
BigInt power(const BigInt& x, const BigInt& y);

/**
 * @brief Power of doubles, as the standard power function gives it.
 * @return x to the power y
 * @exception EvaluationError kPowerOverflowMessage when finite operands overflow;
 *            kZeroNegativePowerMessage for a zero base and a negative finite exponent
 */
double double_power(double x, double y);

/**
 * @brief The n-th root of x, taken as x to the power 1/n.
 * @details No dedicated square or cube root: the rounding of 1/n shows in the
 *          result (the root of degree 3 of 1000 is 9.999999999999998). A degree
 *          that is not a whole number counts as odd.
 * @return the root; for a negative radicand and an odd degree, -((-x)^(1/n))
 * @exception EvaluationError kZerothRootMessage when n is 0 (checked first);
 *            kEvenRootMessage when x < 0 and n is even; the failures of double_power,
 *            zero to a negative power as RootOfZeroNegativeDegree
 */
double root(double x, double n);

}  // namespace calc::math_lib
