/**
 * @file calculator.cpp
 * @brief Infix-to-postfix conversion, postfix evaluation and the operation dispatcher.
 */
#include "calculator.hpp"

#include <algorithm>
#include <array>

namespace calc {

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
    // Holds only operators and "(" while they wait, each as a text value, so text() can be
    // dereferenced below once the stack is known not to be empty. A ")" is never pushed.
    Stack stack;
    const auto top_is_open_bracket = [&] { return stack.items.back().is_text("("); };
    for (const std::string& token : tokens) {
        if (is_operand(token)) {
            output.push_back(token);
            continue;
        }
        const OperatorInfo* op = find_operator(token);
        if (op == nullptr) {
            if (token == kEndToken) {
                while (!stack.is_empty()) output.push_back(*stack.pop().text());
                output.push_back(token);
            }
            continue;  // anything else (1.2.3, a lone "." or "-") is not a number: skipped
        }
        if (op->kind == Operator::OPEN_BRACKET) {
            stack.push(Value(token));
        } else if (op->kind == Operator::CLOSE_BRACKET) {
            while (!stack.is_empty() && !top_is_open_bracket()) output.push_back(*stack.pop().text());
            stack.pop();  // the matching "(", or nothing for an unmatched ")"
        } else if (op->arity > 0) {
            // The stacked operator is looked up first and the incoming one second; swapping them
            // would reverse the grouping. In 2+3*4 the "+" ranks below "*" and stays, giving 2 3 4
            // * +. An open bracket ends the loop, so the table is never asked about one on the
            // stack.
            while (!stack.is_empty() && !top_is_open_bracket()) {
                const Precedence p = lookup(prec_table, convert_op_to_enum(*stack.items.back().text()), op->kind);
                if (p != Precedence::GREATER && p != Precedence::EQUAL) break;
                output.push_back(*stack.pop().text());
            }
            stack.push(Value(token));
        }
    }
    return output;
}

Value Calculator::eval_postfix_expr(const std::vector<std::string>& postfix, std::ostream& trace) const {
    WorkBudget budget;
    EvalContext context{trace, budget};
    Stack stack;
    // What a list without "=" yields: only the end token takes a value off the stack into the
    // outcome.
    Value outcome{BigInt(0)};
    for (const std::string& token : postfix) {
        if (is_operand(token)) {
            stack.push(Value(token));
        } else if (const OperatorInfo* op = find_operator(token); op != nullptr && op->arity > 0) {
            Value value = execute_operation(op->arity, token, stack, context);
            // Returns at once, so the error text never becomes an operand: 1/0+2 ends at the "/".
            if (value.is_text(kDivZeroResult)) return value;
            stack.push(std::move(value));
        } else if (token == kEndToken) {
            // A value left under the top would be lost: 2(3) is not 3.
            if (stack.items.size() > 1) return Value(kErrorResult);
            outcome = stack.pop();
        } else {
            // An unclosed bracket ends here: (2+3 becomes 2 3 + ( = and stops at "(" with 5 on the
            // stack.
            return Value(kErrorResult);
        }
    }
    return outcome;
}

Value execute_operation(int arity, std::string_view op, Stack& stack, EvalContext& context) {
    // For 7-2 this holds 2, then 7, and apply receives 7, 2. With arity 1 the second slot stays
    // the empty value, so the lone operand arrives as the right one.
    std::array<Value, 2> popped;  // right operand first
    for (int i = 0; i < arity && i < static_cast<int>(popped.size()); ++i) popped[static_cast<std::size_t>(i)] = stack.pop();
    const OperatorInfo* entry = find_operator(op);
    if (entry == nullptr || entry->apply == nullptr) {
        throw EvaluationError(Failure::UnknownOperator, {.op = std::string(op)});
    }
    return entry->apply(popped[1], popped[0], context);
}

EvaluationError explain_missing_value(const std::vector<std::string>& tokens, const EvaluationError& found) {
    const bool no_value = found.kind() == Failure::NoValue;
    // Skips the same tokens as convert_to_postfix, and comes before the gap search because a
    // dropped number is what leaves the gap: 1.2.3+4 is blamed on 1.2.3, not on "+".
    for (const std::string& token : tokens) {
        if (Calculator::is_operand(token) || find_operator(token) != nullptr || token == kEndToken) continue;
        const bool two_points = std::count(token.begin(), token.end(), '.') > 1;
        const Failure kind = no_value ? (two_points ? Failure::OnlySkippedNumber : Failure::OnlySkippedPoint)
                                      : (two_points ? Failure::SkippedNumber : Failure::SkippedPoint);
        return EvaluationError(kind, {.text = token});
    }
    // A lone "=" is an empty expression; ()= has three tokens and reports NoValue.
    if (no_value) return EvaluationError(tokens.size() <= 1 ? Failure::EmptyExpression : Failure::NoValue);

    std::string_view previous;  // empty at the start
    const OperatorInfo* previous_op = nullptr;
    // True at the start, after "(" and after a binary operator; false after a number or ")".
    bool value_wanted = true;
    for (const std::string& token : tokens) {
        const OperatorInfo* op = find_operator(token);
        const bool after_binary = previous_op != nullptr && previous_op->arity == 2;
        if (token == kEndToken) {
            // For 5+= the "+" is named. After "(" or at the start no operator is to blame, so the
            // search ends without a finding.
            if (!value_wanted || !after_binary) break;
            const Failure kind = previous_op->kind == Operator::ROOT ? Failure::RootWithoutRadicand : Failure::EndsWithOperator;
            return EvaluationError(kind, {.op = std::string(previous)});
        }
        // The first loop has returned for unusable tokens, so a token that is no operator here is
        // a number.
        if (op == nullptr) {
            value_wanted = false;
        } else if (op->arity == 2) {
            // Tested before the other binary cases, which would report this "-" as merely lacking
            // a left operand.
            if (value_wanted && token == "-") {
                if (minus_is_sign_after(previous)) return EvaluationError(Failure::SignWithoutDigits);
                return EvaluationError(Failure::MinusAfterOperator, {.op = std::string(previous)});
            }
            // In 5+√9 the "+" still wants a value when "√" arrives, so the root is blamed although
            // evaluation fails at "+".
            if (value_wanted && op->kind == Operator::ROOT) return EvaluationError(Failure::RootWithoutDegree);
            if (value_wanted) return EvaluationError(Failure::MissingOperand, {.op = token, .side = Side::Left});
            value_wanted = true;
        } else if (op->arity == 1) {
            // A postfix operator leaves value_wanted false, so 5!+2 passes.
            if (value_wanted) return EvaluationError(Failure::MissingOperand, {.op = token, .side = Side::Left});
        } else if (op->kind == Operator::CLOSE_BRACKET) {
            if (value_wanted && after_binary) {
                return EvaluationError(Failure::MissingOperand, {.op = std::string(previous), .side = Side::Right});
            }
            // An empty pair counts as a value here, so ()+5 shows no gap and falls through to the
            // plain failure at the end.
            value_wanted = false;
        } else {
            value_wanted = true;  // "("
        }
        previous = token;
        previous_op = op;
    }
    // Which operand the stack lacked says nothing of where the gap is: no fields.
    return EvaluationError(found.kind());
}

}  // namespace calc
