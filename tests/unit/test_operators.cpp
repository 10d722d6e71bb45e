/**
 * @file test_operators.cpp
 * @brief Tests of the operator table and the precedence table.
 */
#include "operators.hpp"

#include <gtest/gtest.h>

namespace calc {
namespace {

TEST(Operators, KindAndArityOfEveryCharacter) {
    /** @brief A token, its kind and its arity. */
    struct Case {
        const char* token;
        Operator kind;
        int arity;
    };
    // Arity 0 is shared by operands, brackets and "$", so the kind has to be checked beside it. A
    // token counts as an operator only as a whole: "-3" and "++" begin with operator characters
    // yet are operands, and so is the empty token.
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

TEST(Operators, EveryRowIsFoundByItsTextAndOnlyByIt) {
    for (const OperatorInfo& row : operator_table()) {
        // Addresses are compared, so a copy of the row, or another row with the same text, would
        // fail.
        EXPECT_EQ(find_operator(row.text), &row) << row.text;
        EXPECT_EQ(find_operator(std::string(row.text) + "1"), nullptr) << row.text;
    }
    // The root sign's lead byte alone, or another character sharing it, is no operator.
    for (const char* other : {"\xE2", "\u232B", "\u2212", "1", "="}) EXPECT_EQ(find_operator(other), nullptr) << other;
}

TEST(Operators, FillPrecOverwritesEveryCellAndReturnsTheSameTable) {
    PrecTable table;
    // EQUAL is none of the results expected below, so a looked-up cell that fill_prec left
    // untouched fails its check.
    for (auto& row : table) row.fill(Precedence::EQUAL);
    PrecTable& filled = fill_prec(table);
    EXPECT_EQ(&filled, &table);
    EXPECT_EQ(lookup(table, Operator::PLUS, Operator::TIMES), Precedence::LOWER);
    // Argument order matters: "!" against "^" is GREATER, but "^" against "!" is NONE.
    EXPECT_EQ(lookup(table, Operator::FACTORIAL, Operator::POWER), Precedence::GREATER);
    EXPECT_EQ(lookup(table, Operator::POWER, Operator::FACTORIAL), Precedence::NONE);
}

}  // namespace
}  // namespace calc
