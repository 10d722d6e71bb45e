/**
 * @file test_operators.cpp
 * @brief Tests of the operator kinds and of the grouping the precedence table gives.
 */
#include "appCore/equals.hpp"
#include "appModel/operators.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace calc {
namespace {

TEST(Operators, KindAndArityOfEveryCharacter) {
    /** @brief A token, its kind and its arity. */
    struct Case {
        const char* token;
        Operator kind;
        int arity;
    };
    const Case cases[] = {
        {"+", Operator::PLUS, 2},          {"-", Operator::MINUS, 2},
        {"*", Operator::TIMES, 2},         {"/", Operator::DEVIDE, 2},
        {"(", Operator::OPEN_BRACKET, 0},  {")", Operator::CLOSE_BRACKET, 0},
        {"$", Operator::DOLLAR, 0},        {"!", Operator::FACTORIAL, 1},
        {"^", Operator::POWER, 2},         {"\u221A", Operator::ROOT, 2},
        {"12", Operator::OPERAND, 0},      {"-3", Operator::OPERAND, 0},
        {"=", Operator::OPERAND, 0},       {"", Operator::OPERAND, 0},
        {"++", Operator::OPERAND, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert_op_to_enum(c.token), c.kind) << c.token;
        EXPECT_EQ(get_arity(c.token), c.arity) << c.token;
    }
}

TEST(Operators, FillPrecOverwritesEveryCellAndReturnsTheSameTable) {
    PrecTable table;
    for (auto& row : table) row.fill(Precedence::EQUAL);
    PrecTable& filled = fill_prec(table);
    EXPECT_EQ(&filled, &table);
    EXPECT_EQ(lookup(table, Operator::PLUS, Operator::TIMES), Precedence::LOWER);
    EXPECT_EQ(lookup(table, Operator::FACTORIAL, Operator::POWER), Precedence::GREATER);
    EXPECT_EQ(lookup(table, Operator::POWER, Operator::FACTORIAL), Precedence::NONE);
}

/** @brief A display text and the display its grouping gives. */
struct Grouping {
    const char* text;
    const char* display;
};

/** @brief Presses "=" on each case. */
class GroupingTable : public ::testing::TestWithParam<Grouping> {};

TEST_P(GroupingTable, DisplayAfterEquals) {
    std::ostringstream trace;
    EXPECT_EQ(evaluate_equals(GetParam().text, trace), GetParam().display) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, GroupingTable, ::testing::Values(
    Grouping{"2+3*4", "14"},       // 2+(3*4)
    Grouping{"2*3+4", "10"},       // (2*3)+4
    Grouping{"8-3-2", "3"},        // (8-3)-2
    Grouping{"16/4/2", "2"},       // (16/4)/2
    Grouping{"2^3^2", "512"},      // 2^(3^2)
    Grouping{"2*3^2", "18"},       // 2*(3^2)
    Grouping{"2^3*4", "32"},       // (2^3)*4
    Grouping{"2^3!", "64"},        // 2^(3!)
    Grouping{"3!^2", "36"},        // (3!)^2: "!" takes the operand just before it
    Grouping{"3!\u221A64", "2"},   // (3!)√64
    Grouping{"3!!", "720"},        // (3!)!
    Grouping{"2+3!", "8"},         // 2+(3!)
    Grouping{"3!+2", "8"},         // (3!)+2
    Grouping{"2*3!", "12"},        // 2*(3!)
    Grouping{"2\u221A16^2", "16"},  // 2√(16^2)
    Grouping{"8/2\u221A16", "2"}));  // 8/(2√16)

}  // namespace
}  // namespace calc
