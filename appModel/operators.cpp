/**
 * @file operators.cpp
 * @brief The operator table, the operators' actions and the precedence table.
 */
#include "operators.hpp"

#include "calculator.hpp"
#include "math_lib.hpp"

#include <limits>

namespace calc {
namespace {

/** @brief Division: traces the divisor, and answers a zero one with kDivZeroResult and its line. */
Value divide(const Value& left, const Value& right, EvalContext& context) {
    context.trace << as_text(right) << '\n';
    if (is_zero(right)) {
        context.trace << "Result = " << ' ' << kDivZeroResult << '\n';
        return Value(kDivZeroResult);
    }
    // Named locals fix the order of the conversions: left first, then right.
    const double a = as_double(left);
    const double b = as_double(right);
    return Value(math_lib::div(a, b));
}

/** @brief A double operation of the math library on two operands converted left first. */
template <double (*F)(double, double)>
Value double_operation(const Value& left, const Value& right, EvalContext&) {
    const double a = as_double(left);
    return Value(F(a, as_double(right)));
}

/** @brief Factorial of the single operand, exact. */
Value factorial(const Value&, const Value& right, EvalContext& context) {
    const BigInt n = as_integer(right, {"!", Side::Right});
    // A typed -3 took its sign as a number does: -3! is (-3)!, not -(3!).
    if (n < 0 && right.text() != nullptr) throw EvaluationError(Failure::SignedFactorial, {.text = *right.text()});
    return Value(math_lib::fac(n, context.budget));
}

/** @brief Exact power: base left, exponent right, converted in that order. */
Value exact_power(const Value& left, const Value& right, EvalContext& context) {
    const BigInt base = as_integer(left, {"^", Side::Left});
    return Value(math_lib::power(base, as_integer(right, {"^", Side::Right}), context.budget));
}

/** @brief Root written degree√radicand: the radicand (right) is converted first. */
Value root_of(const Value& left, const Value& right, EvalContext&) {
    const double radicand = as_double(right);
    return Value(math_lib::root(radicand, as_double(left)));
}

/** @brief Every operator character, in the order of the Operator kinds (operands excepted). */
constexpr std::array<OperatorInfo, 10> kOperators{{
    // text, kind, arity, typed, sign may follow, refused twice, action
    {"+", Operator::PLUS, 2, true, true, true, double_operation<math_lib::add>},
    {"-", Operator::MINUS, 2, true, true, true, double_operation<math_lib::sub>},
    {"*", Operator::TIMES, 2, true, true, true, double_operation<math_lib::mul>},
    {"/", Operator::DEVIDE, 2, true, true, true, divide},
    {"(", Operator::OPEN_BRACKET, 0, true, true, false, nullptr},
    {")", Operator::CLOSE_BRACKET, 0, true, false, false, nullptr},
    {"$", Operator::DOLLAR, 0, false, false, false, nullptr},
    {"!", Operator::FACTORIAL, 1, true, false, false, factorial},
    {"^", Operator::POWER, 2, true, false, true, exact_power},
    {kRootSign, Operator::ROOT, 2, true, false, true, root_of},
}};

/** @brief Row index + 1 of the operator whose text starts with a byte; 0 for none. */
using FirstByteIndex = std::array<unsigned char, 1u << std::numeric_limits<unsigned char>::digits>;

/** @brief Built once at compile time, so a lookup is one load and one comparison. */
constexpr FirstByteIndex kByFirstByte = [] {
    FirstByteIndex index{};
    for (std::size_t row = 0; row < kOperators.size(); ++row) {
        index[static_cast<unsigned char>(kOperators[row].text.front())] = static_cast<unsigned char>(row + 1);
    }
    return index;
}();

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

}  // namespace

std::span<const OperatorInfo> operator_table() { return kOperators; }

const OperatorInfo* find_operator(std::string_view token) {
    if (token.empty()) return nullptr;
    const unsigned char row = kByFirstByte[static_cast<unsigned char>(token.front())];
    if (row == 0 || kOperators[row - 1u].text != token) return nullptr;
    return &kOperators[row - 1u];
}

bool minus_is_sign_after(std::string_view previous) {
    if (previous.empty()) return true;
    const OperatorInfo* op = find_operator(previous);
    return op != nullptr && op->sign_may_follow;
}

PrecTable& fill_prec(PrecTable& table) {
    table = kPrecTable;
    return table;
}

Operator convert_op_to_enum(std::string_view op) {
    const OperatorInfo* entry = find_operator(op);
    return entry != nullptr ? entry->kind : Operator::OPERAND;
}

int get_arity(std::string_view op) {
    const OperatorInfo* entry = find_operator(op);
    return entry != nullptr ? entry->arity : 0;
}

}  // namespace calc
