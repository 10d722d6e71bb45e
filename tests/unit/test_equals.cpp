/**
 * @file test_equals.cpp
 * @brief Tests of the tokenizer, the pre-check and the whole "=" press.
 */
#include "equals.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <sstream>
#include <string>
#include <vector>

namespace calc {
namespace {

using Tokens = std::vector<std::string>;

/** @brief A text and its tokens. */
struct TokenCase {
    std::string text;
    Tokens tokens;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.text;
}

/** @brief Tokenizes each case. */
class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizer, Splits) {
    EXPECT_EQ(tokenize(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, Tokenizer, ::testing::Values(
    TokenCase{"12+3=", {"12", "+", "3", "="}},
    TokenCase{"-3+5=", {"-3", "+", "5", "="}},
    TokenCase{"5+-3=", {"5", "+", "-3", "="}},
    TokenCase{"2*-3=", {"2", "*", "-3", "="}},
    TokenCase{"(-2)=", {"(", "-2", ")", "="}},
    TokenCase{"2^-3=", {"2", "^", "-", "3", "="}},
    TokenCase{"3!-1=", {"3", "!", "-", "1", "="}},
    TokenCase{"(2)-1=", {"(", "2", ")", "-", "1", "="}},
    TokenCase{"-(3)=", {"-", "(", "3", ")", "="}},
    TokenCase{"1.2.3=", {"1.2.3", "="}},
    TokenCase{".5=", {".5", "="}},
    TokenCase{"2\u221A9=", {"2", "\u221A", "9", "="}},
    TokenCase{"1 2 + 3=", {"12", "+", "3", "="}},  // white space does not end a number
    TokenCase{"=", {"="}},
    TokenCase{"", {}}),
    calc::test::CaseName());

/** @brief A text and the character its refusal names. */
struct BadCharCase {
    std::string text;
    std::string named;
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const BadCharCase& c, std::ostream* os) {
    *os << c.text;
}

/** @brief Expects each text to be refused. */
class TokenizerRefusal : public ::testing::TestWithParam<BadCharCase> {};

TEST_P(TokenizerRefusal, NamesTheFirstBadCharacter) {
    EXPECT_THROW_MSG(tokenize(GetParam().text), EvaluationError, std::string(kInvalidCharMessage) + GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(Table, TokenizerRefusal, ::testing::Values(
    BadCharCase{"2X=", "X"},
    BadCharCase{"SYNTAX ERROR5=", "S"},
    BadCharCase{"1e+16=", "e"},
    BadCharCase{"2\u00E9+X=", "\u00E9"},          // a whole two-byte character
    BadCharCase{"2\u2212" "3=", "\u2212"},        // a minus sign that is not "-"
    BadCharCase{"2\xFF" "3=", "\\xFF"},           // not UTF-8 at all
    BadCharCase{"2\xE2\x88=", "\\xE2"},           // a "√" cut short
    BadCharCase{"\xC0\xAF", "\\xC0"}),
    calc::test::CaseName());            // an overlong form

TEST(PreCheck, RefusesDoubledOperatorsOnly) {
    for (const char* bad : {"1**2", "1++2", "8//2", "1--2", "\u221A\u221A" "4", "2^^3"}) {
        EXPECT_EQ(basic_syntax_error_handle(bad), "ERROR") << bad;
    }
    for (const char* good : {"2*-3", "1+-2", "3!!", "2\u221A9", "", "2X"}) {
        EXPECT_EQ(basic_syntax_error_handle(good), "ok") << good;
    }
}

/** @brief A display text and the display after "=". */
struct PressCase {
    std::string text;
    std::string display;
};

/** @brief Names a case by its text in failure reports. */
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.text; }

/** @brief Presses "=" on each case. */
class Press : public ::testing::TestWithParam<PressCase> {};

TEST_P(Press, DisplayAfterEquals) {
    std::ostringstream trace;
    EXPECT_EQ(evaluate_equals(GetParam().text, trace), GetParam().display) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, Press, ::testing::Values(
    PressCase{"10/4", "2.5"},
    PressCase{"5/0", "DIV BY ZERO"},
    PressCase{"5/00", "DIV BY ZERO"},
    PressCase{"5/-0", "DIV BY ZERO"},
    PressCase{"1**2", "SYNTAX ERROR"},
    PressCase{"(2+3", "INVALID EXPR"},
    PressCase{"0.1+0.2", "0.30000000000000004"},
    PressCase{"2^100", "1267650600228229401496703205376"},
    PressCase{"25!", "15511210043330985984000000"},
    PressCase{"2\u221A2", "1.4142135623730951"},
    PressCase{"3\u221A1000", "9.999999999999998"},
    PressCase{"3\u221A27", "3"},
    PressCase{"3\u221A(0-27)", "-3"},
    PressCase{"-3\u221A8", "0.5"},  // the sign belongs to the degree
    PressCase{"2+3", "5"},
    PressCase{"5*2", "10"},
    PressCase{"7-7.5", "-0.5"},
    PressCase{"1/3", "0.3333333333333333"},
    PressCase{"1/" + std::string(400, '9'), "0"},   // the divisor reads as infinity
    PressCase{"1558!^0", "1"},
    PressCase{"(2^20000)^0", "1"},
    PressCase{"0^0", "1"},
    PressCase{"(-1)^" + std::string(4000, '7'), "-1"},  // a small base takes any exponent
    // Faults mended over the old behaviour: "!" takes the operand before it ...
    PressCase{"3!^2", "36"},
    PressCase{"3!\u221A64", "2"},
    PressCase{"3!!", "720"},
    PressCase{"2^3!", "64"},
    // ... no value is dropped at "=" (an unmatched ")" loses nothing) ...
    PressCase{"2(3)", "INVALID EXPR"},
    PressCase{"(2)(3)", "INVALID EXPR"},
    PressCase{"2)3", "INVALID EXPR"},
    PressCase{"2)+3", "5"},
    // ... whole computed doubles still serve as integers ...
    PressCase{"(4/2)^3", "8"},
    // ... and the display shows the number itself.
    PressCase{"007", "7"},
    PressCase{"-5", "-5"},
    PressCase{".5", ".5"},
    PressCase{"5.5", "5.5"},
    PressCase{"2.50", "2.5"},
    PressCase{"10.0", "10"},
    PressCase{"0.0", "0"},
    PressCase{"-0.0", "0"},
    PressCase{"0-0.0", "0"},
    PressCase{"10^16*1", "1e+16"},
    PressCase{"15*10^15", "1.5e+16"},
    PressCase{"10^20*1", "1e+20"},
    PressCase{"1/10^5", "1e-05"},
    PressCase{"15/10^11", "1.5e-10"},
    PressCase{"10^15*1", "1000000000000000"}),
    calc::test::CaseName());

/** @brief A display text whose press fails. */
struct FailureCase {
    std::string text;
    std::string message;  ///< what the failure says, or "" for any message
};

/** @brief Names a case in test names and failure reports. */
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.text;
}

/** @brief Expects each press to fail. */
class PressFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PressFailure, ThrowsAndLeavesTheDisplay) {
    std::ostringstream trace;
    if (GetParam().message.empty()) {
        EXPECT_THROW(evaluate_equals(GetParam().text, trace), EvaluationError);
    } else {
        EXPECT_THROW_MSG(evaluate_equals(GetParam().text, trace), EvaluationError, GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PressFailure, ::testing::Values(
    FailureCase{"2X", std::string(kInvalidCharMessage) + "X"},
    FailureCase{"5+", ""},
    FailureCase{"", ""},
    FailureCase{"()", ""},
    FailureCase{"1559!", ""},
    FailureCase{std::string(4301, '1'), ""},  // traced, but has no integer form to show
    FailureCase{std::string(400, '9') + "*1", ""},  // infinity
    FailureCase{"(5/2)!", ""},   // mended: no silent truncation to 2
    FailureCase{"(5/2)^2", ""},
    FailureCase{"2^(5/2)", ""},
    FailureCase{"2.5!", ""},
    FailureCase{"9!!", kTooLargeMessage},
    FailureCase{"9^9^9", kTooLargeMessage},
    FailureCase{"99999999!", kTooLargeMessage}),
    calc::test::CaseName());

TEST(PressTrace, TwoPlusThreeLineByLine) {
    std::ostringstream trace;
    EXPECT_EQ(evaluate_equals("2+3", trace), "5");
    EXPECT_EQ(trace.str(),
              "Expression:  2+3=\n"
              "CREATED CALCULATOR\n"
              "TOKENIZED\n"
              "TOKENS:  2\n"
              "TOKENS:  +\n"
              "TOKENS:  3\n"
              "TOKENS:  =\n"
              "CONVERTED TO POSTFIX:  ['2', '3', '+', '=']\n"
              "RESULT:  5.0\n");
}

TEST(PressTrace, DivisionLinesStandBetweenPostfixAndResult) {
    std::ostringstream trace;
    evaluate_equals("10/4", trace);
    EXPECT_NE(trace.str().find("['10', '4', '/', '=']\n4\nRESULT:  2.5\n"), std::string::npos) << trace.str();
    std::ostringstream zero;
    evaluate_equals("5/0", zero);
    EXPECT_NE(zero.str().find("['5', '0', '/', '=']\n0\nResult =  ERROR DIV 0\nRESULT:  ERROR DIV 0\n"),
              std::string::npos) << zero.str();
}

TEST(PressTrace, FailuresKeepTheLinesWrittenSoFar) {
    std::ostringstream refused;
    EXPECT_EQ(evaluate_equals("1**2", refused), "SYNTAX ERROR");
    EXPECT_EQ(refused.str(), "");

    std::ostringstream bad_char;
    EXPECT_THROW(evaluate_equals("2X", bad_char), EvaluationError);
    EXPECT_EQ(bad_char.str(), "Expression:  2X=\nCREATED CALCULATOR\n");

    std::ostringstream empty;
    EXPECT_THROW(evaluate_equals("", empty), EvaluationError);
    EXPECT_EQ(empty.str(),
              "Expression:  =\nCREATED CALCULATOR\nTOKENIZED\nTOKENS:  =\n"
              "CONVERTED TO POSTFIX:  ['=']\nRESULT:  " + std::string(kEmptyValueText) + "\n");

    std::ostringstream missing;
    EXPECT_THROW(evaluate_equals("5+", missing), EvaluationError);
    EXPECT_EQ(missing.str().find("RESULT:"), std::string::npos);
}

TEST(PressTrace, UnprintableDisplayCharactersAreWrittenAsHexSoEachLineStaysOne) {
    /** @brief A display text and the first trace line it must give. */
    struct Case {
        std::string display;
        std::string first_line;
    };
    const Case cases[] = {
        {"1+\x1B[31m2", "Expression:  1+\\x1B[31m2="},
        {"1\n2", "Expression:  1\\x0A2="},  // white space to the tokenizer: still evaluated
        {"2\x7F", "Expression:  2\\x7F="},
        {"2\xFF" "3", "Expression:  2\\xFF3="},
        {"\xED\xA0\x80", "Expression:  \\xED\\xA0\\x80="},  // a lone surrogate
        {"3\u221A27", "Expression:  3\u221A27="},           // a key's character stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.display));
        std::ostringstream trace;
        try {
            evaluate_equals(c.display, trace);
        } catch (const EvaluationError&) {
            // Failing is fine here; the lines written before must still be one line each.
        }
        const std::string written = trace.str();
        EXPECT_EQ(written.substr(0, written.find('\n')), c.first_line);
        for (const char ch : written) {
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(ch == '\n' || (byte >= 0x20 && byte != 0x7F)) << "control byte " << int(byte);
        }
    }
}

}  // namespace
}  // namespace calc
