/**
 * @file test_math_lib.cpp
 * @brief Tests of the math library: exact results and refusal messages.
 */
#include "math_lib.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace calc::math_lib {
namespace {

/** @brief 10^e as a BigInt. */
BigInt pow10(unsigned long e) {
    BigInt r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, e);
    return r;
}

/** @brief A named call and the message it must fail with. */
struct Refusal {
    const char* name;
    std::function<void()> call;
    const char* message;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

/** @brief Runs each refused call. */
class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, ExactMessage) {
    EXPECT_THROW_MSG(GetParam().call(), EvaluationError, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::Values(
    Refusal{"div_1_0", [] { div(1, 0); }, kDivisionByZeroMessage},
    Refusal{"div_1_minus0", [] { div(1, -0.0); }, kDivisionByZeroMessage},
    Refusal{"fac_minus3", [] { fac(-3); }, kNegativeFactorialMessage},
    Refusal{"fac_99999999", [] { fac(99999999); }, kTooLargeMessage},
    Refusal{"fac_9fac", [] { fac(362880); }, kTooLargeMessage},
    Refusal{"power_2_minus3", [] { power(2, -3); }, kNegativeExponentMessage},
    Refusal{"power_0_minus1", [] { power(0, -1); }, kNegativeExponentMessage},
    Refusal{"power_9_9pow9", [] { power(9, 387420489); }, kTooLargeMessage},
    Refusal{"power_2_huge", [] { power(2, pow10(40)); }, kTooLargeMessage},
    Refusal{"root_5_0", [] { root(5, 0); }, kZerothRootMessage},
    Refusal{"root_minus4_0", [] { root(-4, 0); }, kZerothRootMessage},
    Refusal{"root_minus4_2", [] { root(-4, 2); }, kEvenRootMessage},
    Refusal{"root_minus4_minus2", [] { root(-4, -2); }, kEvenRootMessage},
    Refusal{"root_0_minus2", [] { root(0, -2); }, kZeroNegativePowerMessage},
    Refusal{"power_overflow", [] { double_power(10, 400); }, kPowerOverflowMessage},
    Refusal{"power_zero_negative", [] { double_power(-0.0, -1); }, kZeroNegativePowerMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MathLib, DoubleOperations) {
    EXPECT_EQ(add(0.1, 0.2), 0.1 + 0.2);
    EXPECT_EQ(sub(8, 3), 5.0);
    EXPECT_EQ(mul(1e200, 1e200), std::numeric_limits<double>::infinity());  // not a failure
    EXPECT_EQ(div(10, 4), 2.5);
}

TEST(MathLib, ExactFactorialAndPower) {
    EXPECT_EQ(fac(0), 1);
    EXPECT_EQ(fac(1), 1);
    EXPECT_EQ(fac(25), BigInt("15511210043330985984000000"));
    EXPECT_EQ(power(0, 0), 1);
    EXPECT_EQ(power(2, 100), BigInt("1267650600228229401496703205376"));
    EXPECT_EQ(power(-3, 3), -27);
    EXPECT_EQ(power(power(2, 20000), 0), 1);
}

TEST(MathLib, SmallBasesTakeAnyExponent) {
    const BigInt even = pow10(4000);  // far beyond a machine word
    const BigInt odd = even + 1;
    EXPECT_EQ(power(0, odd), 0);
    EXPECT_EQ(power(1, odd), 1);
    EXPECT_EQ(power(-1, even), 1);
    EXPECT_EQ(power(-1, odd), -1);
}

/** @brief Radicand, degree and the exact double expected. */
struct RootCase {
    double x;
    double n;
    double expected;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.n << "_root_of_" << c.x;
}

/** @brief Takes each root. */
class Roots : public ::testing::TestWithParam<RootCase> {};

TEST_P(Roots, PowerOfTheRoundedReciprocal) {
    EXPECT_EQ(root(GetParam().x, GetParam().n), GetParam().expected) << GetParam().x << " " << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(Table, Roots, ::testing::Values(
    RootCase{9, 2, 3.0}, RootCase{27, 3, 3.0}, RootCase{8, 3, 2.0},
    RootCase{64, 3, 3.9999999999999996}, RootCase{125, 3, 4.999999999999999},
    RootCase{1000, 3, 9.999999999999998}, RootCase{-27, 3, -3.0},
    RootCase{2, 2, 1.4142135623730951}, RootCase{4, -2, 0.5},
    RootCase{-8, 2.5, -std::pow(8.0, 0.4)}),
    calc::test::CaseName());

}  // namespace
}  // namespace calc::math_lib
