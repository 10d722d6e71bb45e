/**
 * @file calculator.hpp
 * @brief Infix-to-postfix conversion and postfix evaluation behind the "=" key.
 */
#pragma once

#include "operators.hpp"
#include "value.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

/** @brief Evaluation result of a token the evaluation cannot use (an unclosed "("). */
inline constexpr const char* kErrorResult = "ERROR";
/** @brief Evaluation result of a division by zero. */
inline constexpr const char* kDivZeroResult = "ERROR DIV 0";

/** @brief A last-in-first-out list of values; tokens are held as text values. */
class Stack {
public:
    /** @brief Bottom first; the top is the last element. */
    std::vector<Value> items;

    /** @brief Puts an item on top. */
    void push(Value item);
    /**
     * @brief Removes the top item.
     * @return the top item, or the empty value (and no change) when the stack is empty,
     *         so a missing operand surfaces as a conversion failure later
     */
    Value pop();
    /** @return the top item without removing it; the empty value on an empty stack */
    Value peek() const;
    /** @return true when there is no item */
    bool is_empty() const;
};

/**
 * @brief Converts and evaluates the tokens of one press of "=".
 * @details Created afresh for every press and discarded afterwards.
 */
class Calculator {
public:
    std::string expression;            ///< the expression text, including the final "="
    std::vector<std::string> postfix;  ///< set by the caller from convert_to_postfix
    Value result{BigInt(0)};           ///< set by the caller from eval_postfix_expr
    PrecTable prec_table{};            ///< filled by the constructor

    /** @brief Stores the expression and fills the precedence table. */
    explicit Calculator(std::string expression);

    /**
     * @brief Whether a token is a number.
     * @return true exactly when as_double of the token as a text value succeeds
     */
    static bool is_operand(std::string_view token);

    /**
     * @brief Whether a token is one of the operators + - * / ! ^ √.
     * @return true for those seven
     */
    static bool is_operator(std::string_view token);

    /**
     * @brief Rewrites infix tokens in postfix order.
     * @details Malformed numbers are skipped, an unmatched ")" is dropped after
     *          flushing the operators before it, and an unclosed "(" goes to the
     *          output, where evaluation answers "ERROR".
     * @param tokens a token list ending with "="
     * @return the postfix list, ending with "="
     */
    std::vector<std::string> convert_to_postfix(const std::vector<std::string>& tokens) const;

    /**
     * @brief Evaluates a postfix list.
     * @details The whole evaluation draws on one work budget of its own, so a
     *          chain of large factorials or powers is refused, not only a single one.
     * @param postfix the list, ending with "="
     * @param trace where the division trace lines go
     * @return the value on the stack at "=" (the empty value when there is none);
     *         kErrorResult for a token it cannot use or when more than one value is
     *         left at "=" (nothing is silently dropped); kDivZeroResult for a zero divisor
     * @exception EvaluationError for a missing or malformed operand and for refusals
     *            of the math library or of the size bound
     */
    Value eval_postfix_expr(const std::vector<std::string>& postfix, std::ostream& trace) const;
};

/**
 * @brief Pops the operands of one operator and applies it.
 * @details The first value popped is the right operand. A division first traces
 *          its divisor and answers a zero divisor with kDivZeroResult (after the
 *          line "Result =  ERROR DIV 0") without dividing.
 * @param context where the division trace lines go, and the evaluation's work budget
 * @return a double for + - * / √, a BigInt for ! and ^, or kDivZeroResult
 * @exception EvaluationError for a missing or malformed operand, an unknown
 *            operator, and the refusals of the math library
 */
Value execute_operation(int arity, std::string_view op, Stack& stack, EvalContext& context);

/**
 * @brief The cause of a missing operand, or of an expression left without a value, read from its tokens.
 * @details Evaluation meets a gap in postfix order, where it often shows at
 *          another operator than the one that lacks a value: in 5+√9 the root
 *          takes 5 as its degree and "+" is left short. The infix tokens show
 *          the gap where it is: a malformed number the conversion skipped, an
 *          operator with no value before or after it, a sign "-" with no digits,
 *          a "-" after "^" or "√", which subtracts.
 * @param tokens the tokens of the press, ending with "="
 * @param found the failure evaluation raised: MissingOperand, or NoValue
 * @return a failure with the same message whose cause and fields say why;
 *         of found's cause without fields when the tokens show no gap
 */
EvaluationError explain_missing_value(const std::vector<std::string>& tokens, const EvaluationError& found);

}  // namespace calc
