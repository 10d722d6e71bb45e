/**
 * @file test_failure_text.cpp
 * @brief The lines a person reads for failed presses, from the engine's real failures.
 * @details Every "=" case presses the real key logic, so the failure fed to
 *          person_message carries exactly the cause and fields the engine
 *          decided where it failed.
 */
#include "equals.hpp"
#include "failure_text.hpp"
#include "test_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace calc {
namespace {

/** @brief Number of characters in a text, counted as the engine counts them. */
std::size_t characters(const std::string& line) { return text::char_starts(line).size(); }

/**
 * @brief The failure a press of "=" raises.
 * @return the failure, or nothing when the press succeeds (the caller then fails)
 */
std::optional<EvaluationError> failure_of(const std::string& display) {
    std::ostringstream trace;
    try {
        evaluate_equals(display, trace);
    } catch (const EvaluationError& e) {
        return e;
    }
    return std::nullopt;
}

/** @brief A display text whose "=" press fails, and the line a person should read. */
struct PressCase {
    std::string display;
    std::string line;
};

/** @brief Names a case by its display text in failure reports (shortened when huge). */
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << '"' << c.display.substr(0, 24) << (c.display.size() > 24 ? "…" : "") << '"';
}

/** @brief Presses "=" on each case and reads its line. */
class FailedEquals : public ::testing::TestWithParam<PressCase> {};

TEST_P(FailedEquals, ReadsAsAPersonNeedsIt) {
    const auto failure = failure_of(GetParam().display);
    ASSERT_TRUE(failure) << "the press did not fail";
    const std::string line = person_message(*failure, FailedKey::Equals);
    EXPECT_EQ(line, GetParam().line) << "message: " << failure->what();
    EXPECT_LE(characters(line), kPersonTextMaxLength) << line;
}

const std::string kNines309(309, '9');    // beyond the double range when read
const std::string kOnes4301(4301, '1');   // one digit more than may be read

INSTANTIATE_TEST_SUITE_P(Table, FailedEquals, ::testing::Values(
    // An operand is missing: where the gap is in the expression says why.
    PressCase{"\u221A9", "A root needs its degree before √, as in 2√9"},
    PressCase{"5+\u221A9", "A root needs its degree before √, as in 2√9"},
    PressCase{"2\u221A", "A root needs a number after √, as in 2√9"},
    PressCase{"3\u221A-8", "Put a negative radicand in brackets: 3√(-8)"},
    PressCase{"2^-1", "The exponent must be a whole number of 0 or more"},
    PressCase{"5+", "The expression ends with an operator"},
    PressCase{"5^", "The expression ends with an operator"},
    PressCase{"-(3)", "A sign - needs digits after it, as in 0-(3)"},
    PressCase{"2*-(3)", "A sign - needs digits after it, as in 0-(3)"},
    PressCase{"5*/3", "/ needs a number before it"},
    PressCase{"5+!", "! needs a number before it"},
    PressCase{"(5+)*2", "+ needs a number after it"},
    PressCase{"1.2.3+5", "A number can have only one decimal point"},
    PressCase{"5+.", "A decimal point needs a digit beside it"},
    // Nothing to show.
    PressCase{"", "The display is empty; type an expression first"},
    PressCase{"  ", "The display is empty; type an expression first"},
    PressCase{"1.2.3", "A number can have only one decimal point"},
    PressCase{".", "A decimal point needs a digit beside it"},
    PressCase{"()", "There is no number to compute"},
    PressCase{")", "There is no number to compute"},
    // Characters the "=" language has no rule for.
    PressCase{"2X", "X is for Graph formulas; = cannot compute with it"},
    PressCase{"SYNTAX ERROR5", "The display holds a message; press C first"},
    PressCase{"DIV BY ZERO", "The display holds a message; press C first"},
    PressCase{"1e+16X", "= cannot read numbers like 1e+16; write 10^16"},
    PressCase{"2\u00D7" "3", "= cannot compute with the character ×"},
    PressCase{"2{3", "= cannot compute with the character {"},
    // Whole numbers for ! and ^, typed or computed.
    PressCase{"3.5!", "Factorials need whole numbers of 0 or more"},
    PressCase{"(5/2)!", "Factorials need whole numbers of 0 or more"},
    PressCase{"(1/3)!^2", "Factorials need whole numbers of 0 or more"},
    PressCase{"(0-3)!", "Factorials need whole numbers of 0 or more"},
    PressCase{"-3!", "-3! is (-3)!, which fails; write 0-3! instead"},
    PressCase{"4^0.5", "The exponent must be a whole number of 0 or more"},
    PressCase{"2^(0-1)", "The exponent must be a whole number of 0 or more"},
    PressCase{"1.5^2", "The base of ^ must be a whole number"},
    PressCase{"3.0!", "Write 3, not 3.0: ! and ^ take integers"},
    PressCase{"2^1.", "Write 1, not 1.: ! and ^ take integers"},
    PressCase{"(5/2)^2", "^ takes whole numbers only, not 2.5"},
    PressCase{"2^(1/3)", "^ takes whole numbers only, not 0.3333333333333333"},
    // Limits of exact integers and of doubles.
    PressCase{"1559!", "Results longer than 4300 digits cannot be shown"},
    PressCase{kOnes4301, "Numbers longer than 4300 digits cannot be read"},
    PressCase{"9!!", "Too large: the limit is about 1.26 million digits"},
    PressCase{"9^9^9", "Too large: the limit is about 1.26 million digits"},
    PressCase{"9^999/1", "Out of range: + - * / and √ stop at 1.8e+308"},
    PressCase{kNines309 + "*1", "Out of range: + - * / and √ stop at 1.8e+308"},
    PressCase{"0.001\u221A10", "Out of range: + - * / and √ stop at 1.8e+308"},
    PressCase{"0*" + kNines309, "No result: a value beyond 1.8e+308 was used"},
    // Roots.
    PressCase{"0\u221A4", "A root of degree 0 does not exist"},
    PressCase{"2\u221A(0-4)", "Even roots of negative numbers are not real"},
    PressCase{"-2\u221A0", "A root of 0 needs a degree above 0"}),
    calc::test::CaseName());

TEST(FailureText, EveryCauseHasItsOwnLineThatFitsTheRow) {
    const FailureFields fields{.text = std::string(80, '7'), .op = "^", .side = Side::Left, .next = "X"};
    for (std::size_t k = 0; k < kFailureKinds; ++k) {
        for (const FailedKey key : {FailedKey::Equals, FailedKey::Graph}) {
            const EvaluationError failure(static_cast<Failure>(k), fields);
            const std::string line = person_message(failure, key);
            SCOPED_TRACE(failure.what());
            EXPECT_FALSE(line.empty());
            EXPECT_FALSE(line.starts_with("Error") || line.starts_with(kInvalidCharMessage)) << line;
            EXPECT_LE(characters(line), kPersonTextMaxLength) << line;
        }
    }
}

/** @brief A failure that is not the engine's, and its line. */
struct OtherCase {
    FailedKey key;
    std::exception_ptr failure;
    std::string line;
};

TEST(FailureText, OtherFailuresStillGetALine) {
    const OtherCase cases[] = {
        // Past its formula, "Graph" fails only in the plot window, whatever that says.
        {FailedKey::Graph, std::make_exception_ptr(std::runtime_error("can't find package Plotchart")),
         "The plot window could not be drawn"},
        {FailedKey::Graph, std::make_exception_ptr(42), "The plot window could not be drawn"},
        {FailedKey::Graph, std::make_exception_ptr(std::bad_alloc()), "Not enough memory for this"},
        {FailedKey::Equals, std::make_exception_ptr(std::bad_alloc()), "Not enough memory for this"},
        // Unknown failures are named, cut to the row, and kept on one line.
        {FailedKey::Equals, std::make_exception_ptr(std::runtime_error("unknown error")),
         "Cannot compute: unknown error"},
        {FailedKey::Equals, std::make_exception_ptr(std::runtime_error("")), "This cannot be computed"},
        {FailedKey::Equals, std::make_exception_ptr(42), "This cannot be computed"},
        {FailedKey::Equals, std::make_exception_ptr(std::runtime_error("two\nlines")), "Cannot compute: two lines"},
        {FailedKey::Equals, std::make_exception_ptr(std::runtime_error(std::string(80, 'z'))),
         "Cannot compute: " + std::string(33, 'z') + "\u2026"},
        // An engine failure is told by its cause, whichever way it arrives.
        {FailedKey::Equals, std::make_exception_ptr(EvaluationError(Failure::DivisionByZero)),
         "Division by zero has no result"},
    };
    for (const OtherCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = person_message(c.failure, c.key);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(characters(line), kPersonTextMaxLength);
    }
}

}  // namespace
}  // namespace calc
