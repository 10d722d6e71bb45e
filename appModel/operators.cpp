/**
 * @file operators.cpp
 * @brief The operator characters and the precedence table.
 */
#include "appModel/operators.hpp"

namespace calc {
namespace {

/** @brief One operator character with its kind and arity. */
struct OperatorChar {
    std::string_view text;  ///< the token
    Operator kind;          ///< its kind
    int arity;              ///< operands it takes
};

/** @brief Every token with a kind of its own; all others are operands of arity 0. */
constexpr std::array<OperatorChar, 10> kOperatorChars{{
    {"+", Operator::PLUS, 2},
    {"-", Operator::MINUS, 2},
    {"*", Operator::TIMES, 2},
    {"/", Operator::DEVIDE, 2},
    {"(", Operator::OPEN_BRACKET, 0},
    {")", Operator::CLOSE_BRACKET, 0},
    {"$", Operator::DOLLAR, 0},
    {"!", Operator::FACTORIAL, 1},
    {"^", Operator::POWER, 2},
    {kRootSign, Operator::ROOT, 2},
}};

constexpr Precedence G = Precedence::GREATER;
constexpr Precedence L = Precedence::LOWER;
constexpr Precedence E = Precedence::EQUAL;
constexpr Precedence N = Precedence::NONE;

/**
 * @brief The precedence table.
 * @details Only cells whose row and column are among + - * / ! ^ √ ever decide
 *          anything. The FACTORIAL row answers GREATER to ! ^ and √, so a "!"
 *          takes the operand just before it: 3!^2 is (3!)^2, not (3^2)!.
 */
constexpr PrecTable kPrecTable{{
    //  +  -  *  /  (  )  $  x  !  ^  √          top of stack
    {{G, G, L, L, L, G, G, L, N, L, L}},  // PLUS
    {{G, G, L, L, L, G, G, L, N, L, L}},  // MINUS
    {{G, G, G, G, L, G, G, L, N, L, L}},  // TIMES
    {{G, G, G, G, L, G, G, L, N, L, L}},  // DEVIDE
    {{L, L, L, L, L, E, N, L, N, N, N}},  // OPEN_BRACKET
    {{G, G, G, G, N, G, G, N, L, L, L}},  // CLOSE_BRACKET
    {{L, L, L, L, L, N, N, L, N, N, N}},  // DOLLAR
    {{G, G, G, G, N, G, G, N, L, L, L}},  // OPERAND
    {{G, G, G, G, N, G, G, N, G, G, G}},  // FACTORIAL
    {{G, G, G, G, L, G, G, L, N, L, N}},  // POWER
    {{G, G, G, G, L, G, G, L, N, N, N}},  // ROOT
}};

/**
 * @brief Finds the entry of an operator character.
 * @param op a token
 * @return its entry, or nullptr for an operand
 */
const OperatorChar* find_operator(std::string_view op) {
    for (const OperatorChar& entry : kOperatorChars) {
        if (entry.text == op) return &entry;
    }
    return nullptr;
}

}  // namespace

PrecTable& fill_prec(PrecTable& table) {
    table = kPrecTable;
    return table;
}

Operator convert_op_to_enum(std::string_view op) {
    const OperatorChar* entry = find_operator(op);
    return entry != nullptr ? entry->kind : Operator::OPERAND;
}

int get_arity(std::string_view op) {
    const OperatorChar* entry = find_operator(op);
    return entry != nullptr ? entry->arity : 0;
}

}  // namespace calc
