/**
 * @file calculator.cpp
 * @brief Infix-to-postfix conversion, postfix evaluation and the operation dispatcher.
 */
#include "appModel/calculator.hpp"

#include "math_lib/math_lib.hpp"

#include <array>

namespace calc {
namespace {

/** @brief Applies one operator to its converted operands. */
using Handler = Value (*)(const Value& left, const Value& right, std::ostream& trace);

/** @brief An operator character and what it does. */
struct Operation {
    std::string_view op;  ///< the operator token
    Handler apply;        ///< its action; for "!" the operand is passed as right
};

/**
 * @brief Division with its trace lines and the zero-divisor answer.
 * @param left dividend
 * @param right divisor
 * @param trace receives the divisor line and, for zero, the answer line
 * @return the double quotient or kDivZeroResult
 * @exception EvaluationError for a missing or malformed operand
 */
Value divide(const Value& left, const Value& right, std::ostream& trace) {
    trace << as_text(right) << '\n';
    if (is_zero(right)) {
        trace << "Result = " << ' ' << kDivZeroResult << '\n';
        return Value(kDivZeroResult);
    }
    // Named locals fix the order of the conversions: left first, then right.
    const double a = as_double(left);
    const double b = as_double(right);
    return Value(math_lib::div(a, b));
}

/**
 * @brief Every operator and its action, with the operand conversions in the
 *        order they are made (left first, except for the root's radicand).
 */
constexpr std::array<Operation, 7> kOperations{{
    {"+", [](const Value& l, const Value& r, std::ostream&) {
         const double a = as_double(l);
         return Value(math_lib::add(a, as_double(r)));
     }},
    {"-", [](const Value& l, const Value& r, std::ostream&) {
         const double a = as_double(l);
         return Value(math_lib::sub(a, as_double(r)));
     }},
    {"*", [](const Value& l, const Value& r, std::ostream&) {
         const double a = as_double(l);
         return Value(math_lib::mul(a, as_double(r)));
     }},
    {"/", divide},
    {"!", [](const Value&, const Value& r, std::ostream&) { return Value(math_lib::fac(as_integer(r))); }},
    {"^", [](const Value& l, const Value& r, std::ostream&) {
         const BigInt base = as_integer(l);
         return Value(math_lib::power(base, as_integer(r)));
     }},
    {kRootSign, [](const Value& l, const Value& r, std::ostream&) {
         const double radicand = as_double(r);
         return Value(math_lib::root(radicand, as_double(l)));
     }},
}};

}  // namespace

void Stack::push(Value item) { items.push_back(std::move(item)); }

Value Stack::pop() {
    if (items.empty()) return Value();
    Value top = std::move(items.back());
    items.pop_back();
    return top;
}

Value Stack::peek() const { return items.empty() ? Value() : items.back(); }

bool Stack::is_empty() const { return items.empty(); }

Calculator::Calculator(std::string expression) : expression(std::move(expression)) {
    fill_prec(prec_table);
}

bool Calculator::is_operand(std::string_view token) {
    // The very test as_double applies to a text, without paying for an exception.
    return is_decimal_text(token);
}

bool Calculator::is_operator(std::string_view token) { return get_arity(token) > 0; }

std::vector<std::string> Calculator::convert_to_postfix(const std::vector<std::string>& tokens) const {
    std::vector<std::string> output;
    Stack stack;
    for (const std::string& token : tokens) {
        if (is_operand(token)) {
            output.push_back(token);
        } else if (token == "(") {
            stack.push(Value(token));
        } else if (is_operator(token)) {
            const Operator arriving = convert_op_to_enum(token);
            while (!stack.is_empty() && !stack.items.back().is_text("(")) {
                const Precedence p = lookup(prec_table, convert_op_to_enum(*stack.items.back().text()), arriving);
                if (p != Precedence::GREATER && p != Precedence::EQUAL) break;
                output.push_back(*stack.pop().text());
            }
            stack.push(Value(token));
        } else if (token == ")") {
            while (!stack.is_empty() && !stack.items.back().is_text("(")) output.push_back(*stack.pop().text());
            stack.pop();  // the matching "(", or nothing for an unmatched ")"
        } else if (token == "=") {
            while (!stack.is_empty()) output.push_back(*stack.pop().text());
            output.push_back(token);
        }
        // Anything else (1.2.3, a lone "." or "-") is not a number: skipped.
    }
    return output;
}

Value Calculator::eval_postfix_expr(const std::vector<std::string>& postfix, std::ostream& trace) const {
    const WorkScope budget;
    Stack stack;
    Value outcome{BigInt(0)};
    for (const std::string& token : postfix) {
        if (is_operand(token)) {
            stack.push(Value(token));
        } else if (is_operator(token)) {
            Value value = execute_operation(get_arity(token), token, stack, trace);
            if (value.is_text(kDivZeroResult)) return value;
            stack.push(std::move(value));
        } else if (token == "=") {
            // A value left under the top would be lost: 2(3) is not 3.
            if (stack.items.size() > 1) return Value(kErrorResult);
            outcome = stack.pop();
        } else {
            return Value(kErrorResult);
        }
    }
    return outcome;
}

Value execute_operation(int arity, std::string_view op, Stack& stack, std::ostream& trace) {
    std::array<Value, 2> popped;  // right operand first
    for (int i = 0; i < arity && i < static_cast<int>(popped.size()); ++i) popped[static_cast<std::size_t>(i)] = stack.pop();
    for (const Operation& operation : kOperations) {
        if (operation.op == op) return operation.apply(popped[1], popped[0], trace);
    }
    throw EvaluationError("Error: Unknown operator '" + std::string(op) + "'.");
}

}  // namespace calc
