/**
 * @file operators.hpp
 * @brief Operator kinds, their arity and the precedence table of the
 *        infix-to-postfix conversion.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace calc {

/** @brief The root operator's character, "√": three bytes in UTF-8, one character. */
inline constexpr std::string_view kRootSign = "\u221A";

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

/**
 * @brief Fills every cell of a precedence table.
 * @param table a table of 121 cells, whatever they hold
 * @return the same table, filled
 */
PrecTable& fill_prec(PrecTable& table);

/**
 * @brief Kind of a token.
 * @param op a token
 * @return the Operator of its character; OPERAND for any other token
 */
Operator convert_op_to_enum(std::string_view op);

/**
 * @brief Number of operands a token takes.
 * @param op a token
 * @return 2 for + - * / ^ √, 1 for !, 0 for anything else
 */
int get_arity(std::string_view op);

/**
 * @brief Looks up one cell.
 * @param table a filled table
 * @param top operator on top of the stack
 * @param arriving the arriving operator
 * @return the relation
 */
inline Precedence lookup(const PrecTable& table, Operator top, Operator arriving) {
    return table[static_cast<std::size_t>(top)][static_cast<std::size_t>(arriving)];
}

}  // namespace calc
