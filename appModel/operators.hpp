/**
 * @file operators.hpp
 * @brief The operator table of the "=" key: every operator character with its
 *        kind, arity, how the tokenizer and the pre-check treat it and what it
 *        does, and the precedence table of the infix-to-postfix conversion.
 * @details The tokenizer, the pre-check, convert_op_to_enum, get_arity and
 *          execute_operation all read the one table, so an operator is
 *          described in exactly one row.
 */
#pragma once

#include "value.hpp"

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <string_view>

namespace calc {

/** @brief The root operator's character, "√": three bytes in UTF-8, one character. */
inline constexpr std::string_view kRootSign = "\u221A";

/** @brief The token that ends every expression handed to the conversion. */
inline constexpr std::string_view kEndToken = "=";

/** @brief Kind of a token as the precedence table sees it; values index the table. */
enum class Operator {
    PLUS = 0,
    MINUS = 1,
    TIMES = 2,
    DEVIDE = 3,
    OPEN_BRACKET = 4,
    CLOSE_BRACKET = 5,
    DOLLAR = 6,  ///< no token produces it; kept so the table is complete
    OPERAND = 7,
    FACTORIAL = 8,
    POWER = 9,
    ROOT = 10,
};

/** @brief Number of Operator members: the table's side. */
inline constexpr std::size_t kOperatorCount = 11;

/** @brief Relation of the operator on top of the stack to an arriving one. */
enum class Precedence {
    EQUAL = 0,
    GREATER = 1,
    LOWER = 2,
    NONE = 3,
};

/** @brief Rows: operator on top of the stack; columns: the arriving operator. */
using PrecTable = std::array<std::array<Precedence, kOperatorCount>, kOperatorCount>;

/** @brief What one evaluation lends each operator it applies. */
struct EvalContext {
    std::ostream& trace;  ///< where a division writes its divisor line
    WorkBudget& budget;   ///< the evaluation's exact-integer work budget
};

/**
 * @brief An operator's action on its popped operands.
 * @details The left operand is the one popped second; "!" takes its single
 *          operand as the right one.
 */
using OperatorAction = Value (*)(const Value& left, const Value& right, EvalContext& context);

/** @brief One row of the operator table. */
struct OperatorInfo {
    std::string_view text;  ///< the token
    Operator kind;          ///< its column and row in the precedence table
    int arity;              ///< operands it pops: 2, 1 for "!", 0 for brackets and "$"
    bool typed;             ///< the tokenizer makes it a token of its own ("$" is never typed)
    bool sign_may_follow;   ///< a "-" right after it is the sign of a number
    bool refused_twice;     ///< the pre-check refuses a text holding it twice in a row
    OperatorAction apply;   ///< what it does; nullptr for what pops nothing
};

/**
 * @brief Every row of the operator table.
 * @return the rows, in the order of the Operator kinds they carry
 */
std::span<const OperatorInfo> operator_table();

/**
 * @brief The row of a token, found in constant time.
 * @param token a token (or one character of the display text)
 * @return its row, or nullptr for an operand or anything else
 */
const OperatorInfo* find_operator(std::string_view token);

/**
 * @brief Whether a "-" is the sign of a number rather than an operator.
 * @param previous the character right before the "-"; empty at the start of the text
 * @return true at the start and after an operator that a sign may follow (+ - * / ()
 */
bool minus_is_sign_after(std::string_view previous);

/**
 * @brief Fills every cell of a precedence table.
 * @param table a table of 121 cells, whatever they hold
 * @return the same table, filled
 */
PrecTable& fill_prec(PrecTable& table);

/**
 * @brief Kind of a token.
 * @return the Operator of its character; OPERAND for any other token
 */
Operator convert_op_to_enum(std::string_view op);

/**
 * @brief Number of operands a token takes.
 * @return 2 for + - * / ^ √, 1 for !, 0 for anything else
 */
int get_arity(std::string_view op);

/**
 * @brief Looks up one cell.
 * @param table a filled table
 * @param top operator on top of the stack
 */
inline Precedence lookup(const PrecTable& table, Operator top, Operator arriving) {
    return table[static_cast<std::size_t>(top)][static_cast<std::size_t>(arriving)];
}

}  // namespace calc
