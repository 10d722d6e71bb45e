/**
 * @file test_grouping.cpp
 * @brief The grouping the precedence table gives, seen through whole presses of "=".
 */
#include "equals.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace calc {
namespace {

/** @brief A display text and the display its grouping gives. */
struct Grouping {
    const char* text;
    const char* display;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const Grouping& c, std::ostream* os) {
    *os << c.text;
}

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
    Grouping{"8/2\u221A16", "2"}),
    calc::test::CaseName());  // 8/(2√16)

}  // namespace
}  // namespace calc
