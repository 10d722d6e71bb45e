/**
 * @file test_calculator.cpp
 * @brief Tests of the stack, the postfix conversion, the evaluation and its
 *        per-evaluation work budget.
 */
#include "calculator.hpp"
#include "math_lib.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <sstream>
#include <string>
#include <vector>

namespace calc {
namespace {

using Tokens = std::vector<std::string>;

TEST(Stack, EmptyStackAnswersTheEmptyValue) {
    Stack stack;
    EXPECT_TRUE(stack.pop().is_empty());
    EXPECT_TRUE(stack.peek().is_empty());
    stack.push(Value("1"));
    stack.push(Value(2.0));
    EXPECT_EQ(*stack.peek().number(), 2.0);
    EXPECT_EQ(*stack.pop().number(), 2.0);
    EXPECT_TRUE(stack.pop().is_text("1"));
    EXPECT_TRUE(stack.is_empty());
}

TEST(Calculator, StartsWithZeroResultAndAFilledTable) {
    const Calculator calculator("2+3=");
    EXPECT_EQ(calculator.expression, "2+3=");
    EXPECT_TRUE(calculator.postfix.empty());
    ASSERT_NE(calculator.result.integer(), nullptr);
    EXPECT_EQ(*calculator.result.integer(), 0);
    constexpr Precedence G = Precedence::GREATER, L = Precedence::LOWER, E = Precedence::EQUAL, N = Precedence::NONE;
    const PrecTable expected{{
        //  +  -  *  /  (  )  $  x  !  ^  √   arriving; each row: the operator on top of the stack
        {{G, G, L, L, L, G, G, L, N, L, L}},  // +
        {{G, G, L, L, L, G, G, L, N, L, L}},  // -
        {{G, G, G, G, L, G, G, L, N, L, L}},  // *
        {{G, G, G, G, L, G, G, L, N, L, L}},  // /
        {{L, L, L, L, L, E, N, L, N, N, N}},  // (
        {{G, G, G, G, N, G, G, N, L, L, L}},  // )
        {{L, L, L, L, L, N, N, L, N, N, N}},  // $
        {{G, G, G, G, N, G, G, N, L, L, L}},  // operand
        {{G, G, G, G, N, G, G, N, G, G, G}},  // !
        {{G, G, G, G, L, G, G, L, N, L, N}},  // ^
        {{G, G, G, G, L, G, G, L, N, N, N}},  // √
    }};
    EXPECT_EQ(calculator.prec_table, expected);
}

TEST(Calculator, OperandsAndOperators) {
    for (const char* t : {"12", "-3", "2.50", ".5", "5.", "007"}) EXPECT_TRUE(Calculator::is_operand(t)) << t;
    for (const char* t : {"-", ".", "1.2.3", "+", "(", "="}) EXPECT_FALSE(Calculator::is_operand(t)) << t;
    for (const char* t : {"+", "-", "*", "/", "!", "^", "\u221A"}) EXPECT_TRUE(Calculator::is_operator(t)) << t;
    for (const char* t : {"(", ")", "=", "$", "5"}) EXPECT_FALSE(Calculator::is_operator(t)) << t;
}

/** @brief One token list, its postfix form and the text of its outcome. */
struct Case {
    Tokens tokens;
    Tokens postfix;
    std::string outcome;  ///< as_text of the result
    const char* kind;     ///< "double", "integer", "text" or "empty"
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const Case& c, std::ostream* os) {
    std::string text;
    for (const std::string& t : c.tokens) text += t + ' ';
    *os << text;
}

/** @brief Name of the kind a value holds. */
std::string kind_of(const Value& v) {
    if (v.is_empty()) return "empty";
    if (v.number() != nullptr) return "double";
    if (v.integer() != nullptr) return "integer";
    return "text";
}

/** @brief Converts then evaluates each case. */
class ConvertAndEvaluate : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertAndEvaluate, PostfixAndOutcome) {
    const Case& c = GetParam();
    const Calculator calculator("");
    const Tokens postfix = calculator.convert_to_postfix(c.tokens);
    EXPECT_EQ(postfix, c.postfix);
    std::ostringstream trace;
    const Value result = calculator.eval_postfix_expr(postfix, trace);
    EXPECT_EQ(as_text(result), c.outcome);
    EXPECT_EQ(kind_of(result), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertAndEvaluate, ::testing::Values(
    Case{{"2", "+", "3", "*", "4", "="}, {"2", "3", "4", "*", "+", "="}, "14.0", "double"},
    Case{{"(", "2", "+", "3", ")", "*", "4", "="}, {"2", "3", "+", "4", "*", "="}, "20.0", "double"},
    Case{{"2", ")", "+", "3", "="}, {"2", "3", "+", "="}, "5.0", "double"},
    Case{{"(", "2", "+", "3", "="}, {"2", "3", "+", "(", "="}, "ERROR", "text"},
    Case{{"2", "+", "(", "3", "="}, {"2", "3", "(", "+", "="}, "ERROR", "text"},
    Case{{"5", "/", "0.0", "="}, {"5", "0.0", "/", "="}, "ERROR DIV 0", "text"},
    Case{{"5", "/", "(", "2", "-", "2", ")", "="}, {"5", "2", "2", "-", "/", "="}, "ERROR DIV 0", "text"},
    Case{{"5", "="}, {"5", "="}, "5", "text"},
    Case{{"="}, {"="}, kEmptyValueText, "empty"},
    Case{{"3", "!", "^", "2", "="}, {"3", "!", "2", "^", "="}, "36", "integer"},
    // More than one value left at "=": nothing is silently dropped.
    Case{{"2", "(", "3", ")", "="}, {"2", "3", "="}, "ERROR", "text"},
    Case{{"4", "/", "2", "^", "3", "="}, {"4", "2", "3", "^", "/", "="}, "0.5", "double"}),
    calc::test::CaseName());

TEST(Evaluate, DivisionTraceLines) {
    const Calculator calculator("");
    std::ostringstream trace;
    calculator.eval_postfix_expr({"10", "4", "/", "5", "0", "/", "="}, trace);
    EXPECT_EQ(trace.str(), "4\n0\nResult =  ERROR DIV 0\n");
}

TEST(Evaluate, FailuresPropagate) {
    const Calculator calculator("");
    const std::vector<Tokens> failing = {
        {"1.2.3", "+", "2", "="},   // the malformed number is skipped: "+" lacks an operand
        {"5", "+", "="},
        {"\u221A", "9", "="},      // no degree
        {"-", "(", "3", ")", "="},  // "-" is an operator without a left operand
        {"2", "^", "-", "3", "="},
        {"2.5", "!", "="},          // a typed decimal is not an integer
        {"(", "5", "/", "2", ")", "!", "="},  // nor is a computed 2.5: no silent truncation
        {"2", "^", "(", "5", "/", "2", ")", "="},
        {"2", "\u221A", "-4", "="},  // even root of a negative radicand
    };
    for (const Tokens& tokens : failing) {
        std::ostringstream trace;
        EXPECT_THROW(calculator.eval_postfix_expr(calculator.convert_to_postfix(tokens), trace), EvaluationError)
            << tokens.front() << " " << tokens[1];
    }
}

TEST(Evaluate, WholeNumberDoublesServeAsIntegers) {
    const Calculator calculator("");
    std::ostringstream trace;
    const Value v = calculator.eval_postfix_expr({"4", "2", "/", "3", "^", "="}, trace);
    ASSERT_NE(v.integer(), nullptr);
    EXPECT_EQ(*v.integer(), 8);
}

TEST(Evaluate, OneEvaluationHasOneWorkBudget) {
    // (2^E)^0 is cheap to compute but charges E bits; the budget holds a whole
    // number of them, and one more in the same evaluation is refused.
    const double bits = kMaxResultBits / 2;
    const std::string e = std::to_string(static_cast<unsigned long>(bits));
    const auto runs = static_cast<int>(kMaxEvaluationBits / bits);
    Tokens postfix;
    for (int i = 0; i < runs; ++i) {
        postfix.insert(postfix.end(), {"2", e, "^", "0", "^"});
        if (i > 0) postfix.push_back("+");
    }
    postfix.push_back("=");
    const Calculator calculator("");
    std::ostringstream trace;
    EXPECT_EQ(as_text(calculator.eval_postfix_expr(postfix, trace)), std::to_string(runs) + ".0");
    EXPECT_EQ(as_text(calculator.eval_postfix_expr(postfix, trace)), std::to_string(runs) + ".0");  // a fresh budget
    postfix.insert(postfix.end() - 1, {"2", e, "^", "0", "^", "+"});
    EXPECT_THROW_MSG(calculator.eval_postfix_expr(postfix, trace), EvaluationError, kTooLargeMessage);
}

TEST(ExecuteOperation, OperandOrderAndKinds) {
    std::ostringstream trace;
    WorkBudget budget;
    EvalContext context{trace, budget};
    /** @brief Two operands, an operator and the outcome text. */
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        const char* outcome;
    };
    const Case cases[] = {
        {"8", "-", "3", "5.0"},
        {"10", "/", "4", "2.5"},
        {"2", "^", "10", "1024"},
        {"3", "\u221A", "27", "3.0"},  // degree left, radicand right
    };
    for (const Case& c : cases) {
        Stack stack;
        stack.push(Value(c.left));
        stack.push(Value(c.right));
        EXPECT_EQ(as_text(execute_operation(get_arity(c.op), c.op, stack, context)), c.outcome) << c.op;
        EXPECT_TRUE(stack.is_empty());
    }
    Stack stack;
    stack.push(Value("7"));
    stack.push(Value("5"));
    EXPECT_EQ(as_text(execute_operation(1, "!", stack, context)), "120");
    EXPECT_TRUE(stack.pop().is_text("7"));  // a unary operator takes only the top
}

}  // namespace
}  // namespace calc
