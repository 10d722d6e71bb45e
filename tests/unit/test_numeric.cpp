/**
 * @file test_numeric.cpp
 * @brief Tests of the shared numeric core: text forms of doubles, correct
 *        rounding, the 4300-digit limit and the size bound.
 */
#include "numeric.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>

namespace calc {
namespace {

/** @brief 2 to the power e as a BigInt. */
BigInt pow2(unsigned long e) {
    BigInt r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, e);
    return r;
}

/** @brief 10 to the power e as a BigInt. */
BigInt pow10(unsigned long e) {
    BigInt r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, e);
    return r;
}

/** @brief A double and its text form. */
struct DoubleTextCase {
    double value;
    const char* text;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const DoubleTextCase& c, std::ostream* os) {
    *os << c.text;
}

/** @brief Writes each double. */
class DoubleText : public ::testing::TestWithParam<DoubleTextCase> {};

TEST_P(DoubleText, ShortestRoundTripLayout) {
    EXPECT_EQ(double_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleText, ::testing::Values(
    DoubleTextCase{5.0, "5.0"},
    DoubleTextCase{2.5, "2.5"},
    DoubleTextCase{0.1 + 0.2, "0.30000000000000004"},
    DoubleTextCase{1.0 / 3.0, "0.3333333333333333"},
    DoubleTextCase{1e15, "1000000000000000.0"},
    DoubleTextCase{1e16, "1e+16"},
    DoubleTextCase{1.5e16, "1.5e+16"},
    DoubleTextCase{0.0001, "0.0001"},
    DoubleTextCase{0.00001, "1e-05"},
    DoubleTextCase{18446744073709551616.0, "1.8446744073709552e+19"},
    DoubleTextCase{1125899906842624.75, "1125899906842624.8"},
    DoubleTextCase{-2.5, "-2.5"},
    DoubleTextCase{-1e-05, "-1e-05"},
    DoubleTextCase{1e100, "1e+100"},
    DoubleTextCase{1.5e-10, "1.5e-10"},
    DoubleTextCase{123.0, "123.0"},
    DoubleTextCase{std::numeric_limits<double>::denorm_min(), "5e-324"},
    DoubleTextCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    DoubleTextCase{0.0, "0.0"},
    DoubleTextCase{-0.0, "-0.0"},
    DoubleTextCase{std::numeric_limits<double>::infinity(), "inf"},
    DoubleTextCase{-std::numeric_limits<double>::infinity(), "-inf"},
    DoubleTextCase{std::numeric_limits<double>::quiet_NaN(), "nan"}),
    calc::test::CaseName());

TEST(NearestDouble, RoundsCorrectlyAndSaturatesBeyondTheRange) {
    const std::string nines(400, '9');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(nearest_double(nines), std::numeric_limits<double>::infinity());
    EXPECT_EQ(nearest_double("-" + nines), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(nearest_double(tiny), 0.0);
    EXPECT_FALSE(std::signbit(nearest_double(tiny)));
    EXPECT_TRUE(std::signbit(nearest_double("-" + tiny)));
    EXPECT_TRUE(std::signbit(nearest_double("-0")));
    EXPECT_TRUE(std::signbit(nearest_double("-.0")));
    EXPECT_EQ(nearest_double("+5"), 5.0);
    EXPECT_EQ(nearest_double("0.1"), 0.1);
    // Halfway between two doubles: ties go to the even mantissa.
    EXPECT_EQ(nearest_double("9007199254740993"), 9007199254740992.0);
    EXPECT_EQ(nearest_double("9007199254740995"), 9007199254740996.0);
}

TEST(IsDecimalText, AcceptsOnlyPlainDecimals) {
    for (const char* good : {"5", "5.", ".5", "-.5", "+5", "007", "-0"}) EXPECT_TRUE(is_decimal_text(good)) << good;
    for (const char* bad : {"", ".", "-", "+", "1.2.3", "1e5", "--5", " 5", "=", "inf", "0x10"}) {
        EXPECT_FALSE(is_decimal_text(bad)) << bad;
    }
}

TEST(IntegerToDouble, RoundsToNearestTiesToEven) {
    const BigInt two53 = pow2(53);
    EXPECT_EQ(integer_to_double(two53 + 1), 9007199254740992.0);  // tie: down to even
    EXPECT_EQ(integer_to_double(two53 + 3), 9007199254740996.0);  // tie: up to even (truncation gives ...994)
    EXPECT_EQ(integer_to_double(-(two53 + 3)), -9007199254740996.0);
    EXPECT_EQ(integer_to_double(pow2(1000) + 1), std::ldexp(1.0, 1000));
    EXPECT_EQ(integer_to_double(pow2(1024) - pow2(970) - 1), std::numeric_limits<double>::max());
    // Exactly halfway between the largest double and 2^1024 rounds to 2^1024: too large.
    EXPECT_THROW(integer_to_double(pow2(1024) - pow2(970)), EvaluationError);
    EXPECT_THROW(integer_to_double(pow10(400)), EvaluationError);
}

TEST(QuotientToDouble, RoundsOnce) {
    EXPECT_EQ(quotient_to_double(pow2(1000), pow2(999)), 2.0);
    EXPECT_EQ(quotient_to_double(1, 3), 1.0 / 3.0);
    EXPECT_EQ(quotient_to_double(-10, 4), -2.5);
    EXPECT_EQ(quotient_to_double(pow10(400), 3), std::numeric_limits<double>::infinity());
    EXPECT_EQ(quotient_to_double(1, pow10(400)), 0.0);
    // 3 / 2^1076 is 0.75 of the smallest subnormal: rounds up to it, not to zero.
    EXPECT_EQ(quotient_to_double(3, pow2(1076)), std::numeric_limits<double>::denorm_min());
    // 1 / 2^1075 is exactly half of it: a tie, to the even zero.
    EXPECT_EQ(quotient_to_double(1, pow2(1075)), 0.0);
    // 3 / 2^1075 is 1.5 subnormal steps: a tie, to the even 2 steps.
    EXPECT_EQ(quotient_to_double(3, pow2(1075)), 2 * std::numeric_limits<double>::denorm_min());
    // Numerators far beyond the double range are divided before anything is narrowed.
    EXPECT_EQ(quotient_to_double(pow2(2000), 3), std::numeric_limits<double>::infinity());
    EXPECT_EQ(quotient_to_double(-pow2(2000), 3), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(quotient_to_double(pow2(5000), pow2(4999)), 2.0);
    EXPECT_EQ(quotient_to_double(pow2(5000), pow2(6074)), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(quotient_to_double(pow2(4000) + 1, pow2(4000) * 3), 1.0 / 3.0);
    // The largest double is 2^1024 - 2^971; halfway to 2^1024 is a tie that rounds up to infinity.
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(quotient_to_double(pow2(2024) - pow2(1971), pow2(1000)), largest);
    EXPECT_EQ(quotient_to_double(pow2(2024) - pow2(1970) - 1, pow2(1000)), largest);
    EXPECT_EQ(quotient_to_double(pow2(2024) - pow2(1970), pow2(1000)), std::numeric_limits<double>::infinity());
}

TEST(DecimalLimit, FourThousandThreeHundredDigitsBothWays) {
    const std::string most(4300, '9');
    EXPECT_EQ(parse_integer(most), pow10(4300) - 1);
    EXPECT_EQ(parse_integer("-" + most), 1 - pow10(4300));   // the sign is not counted
    EXPECT_THROW_MSG(parse_integer(most + "9"), EvaluationError,
                     "Error: An integer of more than 4300 digits cannot be read.");
    EXPECT_THROW(parse_integer("0" + most), EvaluationError);  // leading zeros are
    EXPECT_EQ(parse_integer("007"), 7);
    EXPECT_EQ(parse_integer("+5"), 5);
    for (const char* bad : {"", "-", "5.0", "5.", "1e3", " 5"}) EXPECT_THROW(parse_integer(bad), EvaluationError) << bad;

    EXPECT_EQ(integer_text(pow10(4300) - 1), most);
    EXPECT_EQ(integer_text(1 - pow10(4300)), "-" + most);
    EXPECT_THROW_MSG(integer_text(pow10(4300)), EvaluationError,
                     "Error: An integer of more than 4300 digits cannot be written.");
    EXPECT_THROW(integer_text(pow2(100000)), EvaluationError);
    EXPECT_EQ(integer_text(BigInt(0)), "0");
}

TEST(SizeBound, RefusesByEstimateAndPassesSmallResults) {
    BigInt nine_to_nine;
    mpz_ui_pow_ui(nine_to_nine.get_mpz_t(), 9, 9);
    WorkBudget budget;
    EXPECT_THROW_MSG(check_power_size(9, nine_to_nine, budget), EvaluationError, kTooLargeMessage);  // 9^9^9
    EXPECT_THROW_MSG(check_factorial_size(BigInt(99999999), budget), EvaluationError, kTooLargeMessage);
    EXPECT_THROW_MSG(check_factorial_size(BigInt(362880), budget), EvaluationError, kTooLargeMessage);  // 9!!
    EXPECT_THROW_MSG(check_power_size(2, pow10(30), budget), EvaluationError, kTooLargeMessage);  // beyond a word
    EXPECT_THROW_MSG(check_product_size(pow2(3000000), pow2(3000000), budget), EvaluationError, kTooLargeMessage);
    // The bound is at least a million decimal digits.
    EXPECT_GE(kMaxResultBits, 1e6 * std::log2(10.0));
    EXPECT_NO_THROW(check_power_size(10, BigInt(1000000), budget));
    EXPECT_NO_THROW(check_factorial_size(BigInt(1558), budget));
    for (int base : {0, 1, -1}) EXPECT_NO_THROW(check_power_size(base, pow10(5000), budget)) << base;
    EXPECT_NO_THROW(check_power_size(pow2(100000), 0, budget));
}

TEST(WorkBudget, BoundsTheSumOfOneEvaluation) {
    const auto bits = static_cast<unsigned long>(kMaxResultBits);
    const auto runs = static_cast<int>(kMaxEvaluationBits / kMaxResultBits);
    WorkBudget budget;
    for (int i = 0; i < runs; ++i) EXPECT_NO_THROW(check_power_size(2, bits, budget)) << i;
    EXPECT_THROW_MSG(check_power_size(2, bits, budget), EvaluationError, kTooLargeMessage);
    // Another evaluation has a whole budget of its own.
    WorkBudget next;
    EXPECT_NO_THROW(check_power_size(2, bits, next));
}

TEST(WorkBudget, BoundsTheOperandsAllOperationsRead) {
    const BigInt huge = pow2(static_cast<unsigned long>(kMaxResultBits) - 1);
    const auto reads = static_cast<int>(kMaxEvaluationOperandBits / (2 * kMaxResultBits));
    WorkBudget budget;
    for (int i = 0; i < reads; ++i) EXPECT_NO_THROW(budget.charge_operands(huge, huge)) << i;
    EXPECT_THROW_MSG(budget.charge_operands(huge, huge), EvaluationError, kTooLargeMessage);
}

}  // namespace
}  // namespace calc
