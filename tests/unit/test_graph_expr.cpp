/**
 * @file test_graph_expr.cpp
 * @brief Values and failures of the graph expression language.
 */
#include "graph_expr.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <string>
#include <variant>
#include <vector>

namespace calc {
namespace {

/** @brief A few samples that show the signs, zero and a non-whole value. */
const SampleVector kXs = {-2.0, -0.5, 0.0, 3.0};

/** @brief The names the "Graph" key binds, over the small sample vector. */
const Names& names() {
    // Built on the first call and shared by the tests that pass names(). The failure cases rely on
    // what is absent here: binding "X2" or "XX" would turn their undefined-name cases into
    // something else.
    static const Names bound{
        {"X", kXs},
        {"x", kXs},
        {"sqrt", GraphFunction{"sqrt", [](double v) { return std::sqrt(v); }}},
    };
    return bound;
}

/** @brief Equal as doubles, with every not-a-number equal to every other. */
bool same_double(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

/** @brief A constant formula and its value: an integer's decimal text, or a double. */
struct ConstantCase {
    std::string text;
    // The alternative held also fixes the type of the result: text demands a BigInt, a double
    // demands a double. So "7//2"-style integer quotients are written as text, while "7.5//2"
    // expects 3.0 because one operand is already a double.
    std::variant<std::string, double> expected;
};

// Several cases come out right only with exact integers. In doubles 10**30+1-10**30 would give 0
// instead of 1, and 2**2000 would overflow before the division by 2**1999 brings it back to 2.
// Floor division rounds down, not towards zero, so -7//2 is -3.5 taken to -4. A power binds
// tighter than a sign before it, so -2**2 is -4.
TEST(GraphExpr, ConstantsKeepIntegersExactAndRoundQuotientsOnce) {
    const double nan = std::nan("");
    const std::vector<ConstantCase> cases = {
        {"5", "5"},
        {"00", "0"},
        {"0X10", "16"},
        {"0XfF", "255"},
        {"0X1" + std::string(5000, '0') + "//0X1" + std::string(4999, '0'), "16"},  // hex has no length limit
        {"2**3**2", "512"},
        {"-2**2", "-4"},
        {"(-2)**2", "4"},
        {"--3", "3"},
        {"+-3", "-3"},
        {"2 * 3 + 4 * 5", "26"},
        {"-7//2", "-4"},
        {"7//-2", "-4"},
        {"10**30+1-10**30", "1"},
        {"2**2000//2**1999", "2"},
        {"(-1)**(2**100+1)", "-1"},
        {"05.5", 5.5},
        {"5.", 5.0},
        {".5", 0.5},
        {"1e5", 100000.0},
        {"3.3333333333333335e-05", 3.3333333333333335e-05},
        {"7/2", 3.5},
        {"1/3", 1.0 / 3.0},
        {"2**1000/2**999", 2.0},
        {"2**-1", 0.5},
        {"7.5//2", 3.0},
        {"1e308*10", INFINITY},
        {"1e400", INFINITY},
        {"(0-8)**(1/3)", nan},
        {"sqrt(16)", 4.0},
        {"sqrt(0-4)", nan},
    };
    for (const auto& c : cases) {
        // Shortened because the long hexadecimal case runs to about ten thousand characters. It
        // divides 16**5000 by 16**4999, hence 16.
        SCOPED_TRACE(c.text.substr(0, 40));
        const GraphValue value = eval_graph_expr(c.text, names());
        if (const auto* digits = std::get_if<std::string>(&c.expected)) {
            // The ASSERT leaves the test on a wrong type, so the std::get below it cannot throw.
            ASSERT_TRUE(std::holds_alternative<BigInt>(value));
            EXPECT_EQ(std::get<BigInt>(value).get_str(), *digits);
        } else {
            ASSERT_TRUE(std::holds_alternative<double>(value));
            // A plain equality would reject the not-a-number cases, since such a value is unequal
            // even to itself.
            EXPECT_PRED2(same_double, std::get<double>(value), std::get<double>(c.expected));
        }
    }
}

/** @brief A formula in X and the same computation written per sample. */
struct VectorCase {
    std::string text;
    // Results are compared without tolerance, so this must round as the formula does, with the
    // same operations in the same order.
    std::function<double(double)> per_sample;
};

// Once X is involved, a zero divisor is no error: X/0 over the samples -2, -0.5, 0 and 3 gives
// -inf, -inf, not-a-number and +inf, whereas the constant 1/0 is refused.
TEST(GraphExpr, VectorsFollowIeeeAndNeverFail) {
    const std::vector<VectorCase> cases = {
        {"X", [](double x) { return x; }},
        {"x", [](double x) { return x; }},
        {"X**2", [](double x) { return x * x; }},
        {"-X**2", [](double x) { return -(x * x); }},
        {"X**0.5", [](double x) { return std::pow(x, 0.5); }},
        {"1/X", [](double x) { return 1.0 / x; }},
        {"X/0", [](double x) { return x / 0.0; }},
        {"X//2", [](double x) { return std::floor(x / 2.0); }},
        {"X//0", [](double x) { return std::floor(x / 0.0); }},
        {"2**X", [](double x) { return std::pow(2.0, x); }},
        {"X**X", [](double x) { return std::pow(x, x); }},
        {"X - -X", [](double x) { return x + x; }},
        {"(X+1)*(X-1)", [](double x) { return (x + 1.0) * (x - 1.0); }},
        {"X*2**1000", [](double x) { return x * std::ldexp(1.0, 1000); }},
        {"sqrt(X)", [](double x) { return std::sqrt(x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const GraphValue value = eval_graph_expr(c.text, names());
        ASSERT_TRUE(std::holds_alternative<SampleVector>(value));
        const auto& ys = std::get<SampleVector>(value);
        ASSERT_EQ(ys.size(), kXs.size());
        for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_PRED2(same_double, ys[i], c.per_sample(kXs[i]));
    }
}

/** @brief A text that must fail and a piece of the message that says why. */
struct FailureCase {
    std::string text;
    // Looked up as a substring of the message, so the wording around it may change without
    // breaking the case.
    std::string reason;
};

TEST(GraphExpr, FailuresCarryAClearMessage) {
    // 2**4000000 takes 4,000,001 bits, so the twenty additions together read about 80 million. The
    // case expects the same refusal as a single oversized power or product.
    std::string reused_huge = "2**4000000";  // each "+1" reads the whole integer again
    for (int i = 0; i < 20; ++i) reused_huge += "+1";
    // Many entries sit just across a line from an accepted form: "05" fails but "00" and "05.5"
    // are numbers, and "0x10" fails but "0X10" is 16. An integer such as 2**2000 is fine until it
    // has to become a double, which ends just below 2**1024; hence X+2**2000 fails while X*2**1000
    // is evaluated.
    const std::vector<FailureCase> cases = {
        {"", "empty"},
        {"   ", "empty"},
        {"1/0", "Division by zero"},
        {"1//0", "Division by zero"},
        {"1.5/0", "Division by zero"},
        {"05", "cannot start with 0"},
        {"007", "cannot start with 0"},
        {"0X", "hexadecimal digits"},
        {"1.5e", "exponent"},
        {"1.5e+", "exponent"},
        {"2X", "run into a letter"},
        {"0x10", "run into a letter"},
        {"X2", "'X2' is not defined"},
        {"XX", "not defined"},
        {"X!", "'!' is not allowed"},
        {"√X", "'√' is not allowed"},
        {"2(X)", "cannot be called"},
        {"X(2)", "cannot be called"},
        {"(X)(2)", "cannot be called"},
        {"sqrt()", "needs an argument"},
        {"sqrt(())", "cannot take an empty bracket pair"},
        {"sqrt+1", "Cannot apply '+' to the function 'sqrt'"},
        {"-sqrt", "Cannot apply '-'"},
        {"()", "empty bracket pair is not a formula"},
        {"()+()", "empty bracket pair is not a formula"},
        {"-3*()", "empty bracket pair is not a formula"},
        {"()*2**70", "Cannot apply '*' to an empty bracket pair"},
        {"()-()", "Cannot apply '-'"},
        {"...", "not a formula"},
        {"...+1", "Cannot apply '+' to an ellipsis"},
        {"1.2.3", "Unexpected '.3'"},
        {"X X", "Unexpected 'X'"},
        {"(X", "never closed"},
        {"X)", "Unexpected ')'"},
        {"*X", "value is expected"},
        {"X+", "ends where a value is expected"},
        {"2**2000/3", "quotient is too large"},
        {"2**2000*1.0", "too large for a double"},
        {"X+2**2000", "too large for a double"},
        {"10.0**400", "power is too large"},
        {"0**-1", "Zero cannot be raised"},
        {"9**9**9", kTooLargeMessage},
        {"(2**3000000)*(2**3000000)", kTooLargeMessage},
        {reused_huge, kTooLargeMessage},
        {std::string(kMaxDecimalDigits + 1, '7'), "4300 digits"},
        {std::string(5000, '(') + "X" + std::string(5000, ')'), "nested too deeply"},
        {std::string(5000, '-') + "X", "nested too deeply"},
        {"sqrt(" + std::string(5000, '(') + "X", "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            eval_graph_expr(c.text, names());
            // Reached only if nothing was thrown. It records the failure without throwing, so the
            // loop goes on to the next case.
            ADD_FAILURE() << "no failure";
        } catch (const EvaluationError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            // Reading the formula once for a press refuses it as well, with the same cause.
            try {
                // Nested in the handler so that the first error is still alive for comparison.
                // Both kind and full text must agree, which keeps the two ways of reading a
                // formula from drifting apart in what they report.
                compile_graph_formula(c.text);
                ADD_FAILURE() << "read once, it does not fail";
            } catch (const EvaluationError& once) {
                EXPECT_EQ(once.kind(), error.kind());
                EXPECT_STREQ(once.what(), error.what());
            }
        }
    }
}

// Compares bit patterns, which is stricter than same_double: 0.0 and -0.0 count as different, and
// a not-a-number must match in sign and payload too. Reordering arithmetic in either evaluator can
// therefore fail here while the value tests still pass.
TEST(GraphExpr, AFormulaReadOnceGivesTheSameBitsAsReadAfresh) {
    const std::vector<std::string> formulas = {
        "X", "-X**2", "--X", "+X", "(X)", "X - -X", "5", "2**1000/2**999", "-7//2", "0X1F*X",
        "X//1+3**1900000//3**1899999", "2**-1*X", "2**X", "X**X", "X**0.5", "(0-8)**(1/3)*X",
        "1/(X*1000//1-X*1000)", "sqrt(X)*sqrt(-X)", "sqrt(sqrt(X*X+1))", "(X+1)*(X-1)/(X-0.5)",
        "X*(X*(X*(X+1)+1)+1)", "(X+1)*((X+2)*((X+3)*(X+4)))", "1e308*X*10", "X/0", "X//0", "0**X",
        "10**30*X+1-10**30", "2**3**2*X", "X**2**-1", "-X**-X", "1.5e-3*x+X",
    };
    // Signed zeros, the smallest subnormal, values near overflow, infinities and not-a-number come
    // first; the next line adds five ordinary values, sixteen in all.
    std::vector<double> xs = {-2.0, -0.5, 0.0, -0.0, 3.0, 5e-324, 1e308, -1e308, INFINITY, -INFINITY, NAN};
    for (const double x : std::vector<double>{-10.0, -1e-9, 0.25, 7.5, 9.999}) xs.push_back(x);
    // Bound only after the last push_back, so the fresh evaluation sees the same sixteen samples
    // that the compiled formula is given below.
    const Names at_xs{{"X", xs}, {"x", xs}, {"sqrt", GraphFunction{"sqrt", [](double v) { return std::sqrt(v); }}}};
    for (const std::string& formula : formulas) {
        SCOPED_TRACE(formula);
        const GraphValue fresh = eval_graph_expr(formula, at_xs);
        // A constant result is spread over all samples to match the compiled formula, which fills
        // its whole output: "5" becomes sixteen times 5.0. An integer result is first converted to
        // a double.
        std::vector<double> expected(xs.size());
        if (const auto* vector = std::get_if<SampleVector>(&fresh)) expected = *vector;
        if (const auto* integer = std::get_if<BigInt>(&fresh)) expected.assign(xs.size(), integer_to_double(*integer));
        if (const auto* number = std::get_if<double>(&fresh)) expected.assign(xs.size(), *number);

        const CompiledFormula once = compile_graph_formula(formula);
        // Constant means that the fresh result is not a vector. "0**X" is thus not constant,
        // though most of its values are alike.
        EXPECT_EQ(once.is_constant(), !std::holds_alternative<SampleVector>(fresh));
        std::vector<double> ys(xs.size());
        once(xs, ys);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ys[i]), std::bit_cast<std::uint64_t>(expected[i])) << "x = " << xs[i];
        }
        // Any batch, of any length, reads the same program.
        std::vector<double> one(1);
        // Takes the sample at index 4, which is 3.0, as a batch of its own. The output must have
        // the batch's length, hence the one-element vector.
        once(std::span(xs).subspan(4, 1), one);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(one[0]), std::bit_cast<std::uint64_t>(expected[4]));
    }
}

TEST(GraphExpr, AFormulaReadOnceRefusesWhatIsNoFormulaInX) {
    // 2**2000 is legal as an intermediate integer, but as a whole formula it would have to be
    // drawn as a double. The compiler takes no table of names, so "Y" fails without any set-up
    // here.
    const std::pair<std::string, Failure> cases[] = {
        {"sqrt", Failure::FunctionFormula},
        {"2**2000", Failure::BeyondDouble},
        {"Y", Failure::UndefinedName},
    };
    for (const auto& [formula, kind] : cases) {
        SCOPED_TRACE(formula);
        try {
            compile_graph_formula(formula);
            ADD_FAILURE() << "no failure";
        } catch (const EvaluationError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    }
}

TEST(GraphExpr, LimitsAdmitWhatIsJustInside) {
    // The longest decimal literal allowed; the failure cases hold the other side of the limit with
    // one digit more.
    const std::string widest(kMaxDecimalDigits, '9');
    EXPECT_TRUE(std::holds_alternative<BigInt>(eval_graph_expr(widest, names())));

    const std::size_t levels = kMaxGraphNesting - 1;
    const GraphValue nested = eval_graph_expr(std::string(levels, '(') + "X" + std::string(levels, ')'), names());
    EXPECT_TRUE(std::holds_alternative<SampleVector>(nested));

    // A long flat formula is read without recursion per term.
    std::string sum = "1";
    // Ten thousand additions to the initial 1 give 10001. The nesting limit must not count them,
    // as the terms stand side by side rather than inside one another.
    for (int i = 0; i < 10000; ++i) sum += "+1";
    EXPECT_EQ(std::get<BigInt>(eval_graph_expr(sum, names())), 10001);
}

}  // namespace
}  // namespace calc
