/**
 * @file test_values.cpp
 * @brief Tests of the value kinds and their conversions.
 */
#include "value.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>

namespace calc {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

/** @brief n! as a BigInt. */
BigInt factorial(unsigned long n) {
    BigInt r;
    // GMP fills r in place through its raw handle, so r must already be constructed; n = 0 gives
    // 1.
    mpz_fac_ui(r.get_mpz_t(), n);
    return r;
}

/** @brief An operand text and its double. */
struct TextToDouble {
    const char* text;
    double expected;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const TextToDouble& c, std::ostream* os) {
    *os << c.text;
}

/** @brief Converts each text. */
class AsDoubleOfText : public ::testing::TestWithParam<TextToDouble> {};

TEST_P(AsDoubleOfText, ReadsPlainDecimals) {
    // Compared exactly, not within a tolerance: "0.1" has to become the very double the compiler
    // makes of the literal 0.1.
    EXPECT_EQ(as_double(Value(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, AsDoubleOfText, ::testing::Values(
    TextToDouble{"5.", 5.0}, TextToDouble{".5", 0.5}, TextToDouble{"-.5", -0.5},
    TextToDouble{"007", 7.0}, TextToDouble{"+5", 5.0}, TextToDouble{"2.50", 2.5},
    TextToDouble{"0.1", 0.1}, TextToDouble{"-3", -3.0}),
    calc::test::CaseName());

TEST(AsDouble, FailsOnEverythingButANumber) {
    for (const char* bad : {".", "-", "+", "=", "(", "1.2.3", "", "1e5", "\u221A"}) {
        EXPECT_THROW(as_double(Value(bad)), EvaluationError) << bad;
    }
    // A Value made without an argument holds no number either, and is refused like the malformed
    // texts.
    EXPECT_THROW(as_double(Value()), EvaluationError);
}

// Texts and integers part ways past the double range, which ends near 1.8e308: a text of 400 nines
// becomes infinity with its sign, while the integer 10^400 throws.
TEST(AsDouble, RangeEdgesOfTextsAndIntegers) {
    const std::string nines(400, '9');
    EXPECT_EQ(as_double(Value(nines)), kInf);
    EXPECT_EQ(as_double(Value("-" + nines)), -kInf);
    // This is 1e-401, far below the smallest subnormal double (about 4.9e-324), so it underflows
    // to zero without an error.
    EXPECT_EQ(as_double(Value("0." + std::string(400, '0') + "1")), 0.0);
    // -0.0 == 0.0 holds, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(as_double(Value("-0.0"))));
    BigInt ten400;
    mpz_ui_pow_ui(ten400.get_mpz_t(), 10, 400);
    EXPECT_THROW(as_double(Value(ten400)), EvaluationError);
    EXPECT_EQ(as_double(Value(BigInt(720))), 720.0);
    EXPECT_EQ(as_double(Value(2.5)), 2.5);
}

TEST(AsInteger, TextsMustBeDigitRuns) {
    EXPECT_EQ(as_integer(Value("-5")), -5);
    EXPECT_EQ(as_integer(Value("007")), 7);
    // The text "5.0" is refused although the double 8.0 below is accepted: a text is judged by its
    // characters, a double by its value.
    for (const char* bad : {"5.0", "2.5", "5.", ".5", "-", ""}) EXPECT_THROW(as_integer(Value(bad)), EvaluationError) << bad;
    // One digit more than the 4300 that as_text() still writes out below.
    EXPECT_THROW(as_integer(Value(std::string(4301, '1'))), EvaluationError);
    EXPECT_THROW(as_integer(Value()), EvaluationError);
}

TEST(AsInteger, DoublesMustBeFiniteWholeNumbers) {
    EXPECT_EQ(as_integer(Value(8.0)), 8);
    EXPECT_EQ(as_integer(Value(-0.0)), 0);
    BigInt two1000;
    mpz_ui_pow_ui(two1000.get_mpz_t(), 2, 1000);
    // A power of two needs a single significant bit, so the double holds 2^1000 exactly and any
    // deviation comes from the conversion.
    EXPECT_EQ(as_integer(Value(std::ldexp(1.0, 1000))), two1000);  // exact, all 302 digits
    for (double bad : {2.5, -2.7, 0.5, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(as_integer(Value(bad)), EvaluationError) << bad;
    }
}

TEST(AsText, EachKind) {
    EXPECT_EQ(as_text(Value("007")), "007");
    EXPECT_EQ(as_text(Value(5.0)), "5.0");
    EXPECT_EQ(as_text(Value(BigInt(-42))), "-42");
    BigInt two100;
    mpz_ui_pow_ui(two100.get_mpz_t(), 2, 100);
    EXPECT_EQ(as_text(Value(two100)), "1267650600228229401496703205376");
    EXPECT_EQ(as_text(Value()), kEmptyValueText);
}

TEST(AsText, FactorialsAtTheDigitLimit) {
    // 1558! has exactly 4300 digits, the longest result allowed; the next factorial is over a
    // thousand times larger and skips past 4301.
    const std::string digits = as_text(Value(factorial(1558)));
    EXPECT_EQ(digits.size(), 4300u);
    EXPECT_EQ(digits.substr(0, 10), "2424858401");
    EXPECT_THROW(as_text(Value(factorial(1559))), EvaluationError);  // 4303 digits
}

TEST(IsZero, EveryFormOfZero) {
    for (const char* zero : {"0", "00", "-0", "0.0", ".0", "0."}) EXPECT_TRUE(is_zero(Value(zero))) << zero;
    EXPECT_TRUE(is_zero(Value(-0.0)));
    EXPECT_TRUE(is_zero(Value(BigInt(0))));
    EXPECT_FALSE(is_zero(Value("0.0001")));
    // as_double() and as_text() both throw for an integer this large, so is_zero() has to decide
    // without relying on either.
    EXPECT_FALSE(is_zero(Value(factorial(1559))));  // beyond the double range, still not zero
    EXPECT_THROW(is_zero(Value()), EvaluationError);
}

}  // namespace
}  // namespace calc
