/**
 * @file failure_text.cpp
 * @brief The table from failure causes to lines for a person.
 */
#include "failure_text.hpp"

#include "text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace calc {
namespace {

/**
 * @brief One row of the table.
 * @details A row fits a failure of its kind when the key, the operator and the
 *          side it names (if any) are the failure's too. The text may hold the
 *          placeholders that fill_in() fills.
 */
struct Row {
    Failure kind;
    std::optional<FailedKey> key;  ///< only for this key
    std::string_view op;           ///< only for this operator, when not empty
    std::optional<Side> side;      ///< only for this operand
    std::string_view text;         ///< the line for a person
};

// Lines shared by several rows, so the same fault always reads the same.
constexpr std::string_view kTwoPointsText = "A number can have only one decimal point";
constexpr std::string_view kLonePointText = "A decimal point needs a digit beside it";
constexpr std::string_view kExponentText = "The exponent must be a whole number of 0 or more";
constexpr std::string_view kFactorialText = "Factorials need whole numbers of 0 or more";
constexpr std::string_view kOutOfRangeText = "Out of range: + - * / and √ stop at {double-max}";
constexpr std::string_view kDivisionText = "Division by zero has no result";
// Lines of failures that are not the engine's.
constexpr const char* kPlotFailedText = "The plot window could not be drawn";
constexpr const char* kCannotComputeText = "This cannot be computed";

constexpr auto E = FailedKey::Equals;
constexpr auto G = FailedKey::Graph;
constexpr std::optional<FailedKey> Any{};
constexpr std::optional<Side> AnySide{};

/** @brief The table: the first row that fits the failure gives its line; every cause has a row. */
constexpr auto kRows = std::to_array<Row>({
    // The "=" tokenizer stops at the first character it has no rule for.
    {Failure::InvalidCharacter, Any, "", AnySide, "= cannot compute with the character {}"},
    {Failure::VariableInEquals, Any, "", AnySide, "X is for Graph formulas; = cannot compute with it"},
    {Failure::MessageInDisplay, Any, "", AnySide, "The display holds a message; press C first"},
    {Failure::ExponentInDisplay, Any, "", AnySide, "= cannot read numbers like 1e+16; write 10^16"},

    // An operand is missing, and where.
    {Failure::MissingOperand, Any, "", Side::Left, "{op} needs a number before it"},
    {Failure::MissingOperand, Any, "", Side::Right, "{op} needs a number after it"},
    {Failure::MissingOperand, Any, "", AnySide, "An operator is missing a number beside it"},
    {Failure::RootWithoutDegree, Any, "", AnySide, "A root needs its degree before √, as in 2√9"},
    {Failure::RootWithoutRadicand, Any, "", AnySide, "A root needs a number after √, as in 2√9"},
    {Failure::EndsWithOperator, Any, "", AnySide, "The expression ends with an operator"},
    {Failure::SignWithoutDigits, Any, "", AnySide, "A sign - needs digits after it, as in 0-(3)"},
    {Failure::MinusAfterOperator, Any, "√", AnySide, "Put a negative radicand in brackets: 3√(-8)"},
    {Failure::MinusAfterOperator, Any, "", AnySide, kExponentText},
    {Failure::SkippedNumber, Any, "", AnySide, kTwoPointsText},
    {Failure::SkippedPoint, Any, "", AnySide, kLonePointText},
    {Failure::NoValue, Any, "", AnySide, "There is no number to compute"},
    {Failure::EmptyExpression, Any, "", AnySide, "The display is empty; type an expression first"},
    {Failure::OnlySkippedNumber, Any, "", AnySide, kTwoPointsText},
    {Failure::OnlySkippedPoint, Any, "", AnySide, kLonePointText},

    // Values that do not fit what they are used for.
    {Failure::NotANumber, Any, "", AnySide, "= cannot read {} as a number"},
    {Failure::IntegerWithPoint, Any, "", AnySide, "Write {whole}, not {}: ! and ^ take integers"},
    {Failure::NotAnInteger, Any, "!", AnySide, kFactorialText},
    {Failure::NotAnInteger, Any, "^", Side::Right, kExponentText},
    {Failure::NotAnInteger, Any, "^", AnySide, "The base of ^ must be a whole number"},
    {Failure::NotAnInteger, Any, "", AnySide, "{} is not a whole number"},
    {Failure::NotWhole, Any, "!", AnySide, kFactorialText},
    {Failure::NotWhole, Any, "^", AnySide, "^ takes whole numbers only, not {}"},
    {Failure::NotWhole, Any, "", AnySide, "! and ^ take whole numbers only, not {}"},
    {Failure::InfiniteValue, Any, "", AnySide, kOutOfRangeText},
    {Failure::UndefinedValue, Any, "", AnySide, "No result: a value beyond {double-max} was used"},

    // Limits of exact integers and of doubles.
    {Failure::TooLarge, Any, "", AnySide, "Too large: the limit is about {exact-digits} digits"},
    {Failure::TooLongToRead, Any, "", AnySide, "Numbers longer than {digits} digits cannot be read"},
    {Failure::TooLongToWrite, Any, "", AnySide, "Results longer than {digits} digits cannot be shown"},
    {Failure::BeyondDouble, G, "", AnySide, "A constant in the formula is beyond {double-max}"},
    {Failure::BeyondDouble, E, "", AnySide, kOutOfRangeText},

    // Refusals of the math library.
    {Failure::DivisionByZero, Any, "", AnySide, kDivisionText},
    {Failure::NegativeFactorial, Any, "", AnySide, kFactorialText},
    {Failure::SignedFactorial, Any, "", AnySide, "{}! is ({})!, which fails; write 0{}! instead"},
    {Failure::NegativeExponent, Any, "", AnySide, kExponentText},
    {Failure::ZerothRoot, Any, "", AnySide, "A root of degree 0 does not exist"},
    {Failure::EvenRoot, Any, "", AnySide, "Even roots of negative numbers are not real"},
    {Failure::PowerOverflow, G, "", AnySide, "A power in the formula is beyond {double-max}"},
    {Failure::PowerOverflow, E, "", AnySide, kOutOfRangeText},
    {Failure::ZeroNegativePower, Any, "", AnySide, "0 to a negative power has no value"},
    {Failure::RootOfZeroNegativeDegree, Any, "", AnySide, "A root of 0 needs a degree above 0"},
    {Failure::UnknownOperator, Any, "", AnySide, "= cannot compute with the operator {op}"},

    // The graph language.
    {Failure::FormulaDivisionByZero, Any, "", AnySide, "A constant part of the formula divides by 0"},
    {Failure::QuotientTooLarge, Any, "", AnySide, "A quotient in the formula is beyond {double-max}"},
    {Failure::HexWithoutDigits, Any, "", AnySide, "0X needs hexadecimal digits after it"},
    {Failure::ExponentWithoutDigits, Any, "", AnySide, "The exponent of {} needs digits"},
    {Failure::NumberIntoLetter, Any, "", AnySide, "Write {}*{next} for {}{next}"},
    {Failure::LeadingZero, Any, "", AnySide, "A whole number cannot start with 0: {}"},
    {Failure::CharacterNotAllowed, Any, "", AnySide, "{} is not part of a formula"},
    {Failure::RootLeftOver, Any, "", AnySide, "√ needs a number, X or a bracket after it"},
    {Failure::VectorLengths, Any, "", AnySide, "The formula cannot be drawn"},
    {Failure::CannotApply, Any, "", AnySide, "{op} cannot work on {}"},
    {Failure::CannotCall, Any, "", AnySide, "Write * before a bracket to multiply"},
    {Failure::NeedsArgument, Any, "", AnySide, "{} needs a value in its brackets"},
    {Failure::CannotTake, Any, "", AnySide, "{op} cannot take {}"},
    {Failure::EmptyFormula, Any, "", AnySide, "The display is empty; type a formula first"},
    {Failure::LeftOver, Any, "", AnySide, "An operator is missing before {}"},
    {Failure::NeverClosed, Any, "", AnySide, "A bracket is never closed; add )"},
    {Failure::ExpectedClosing, Any, "", AnySide, "Expected ) but found {}"},
    {Failure::NestedTooDeeply, Any, "", AnySide, "The formula is nested too deeply"},
    {Failure::UndefinedName, Any, "", AnySide, "{} is unknown; a formula knows X and sqrt"},
    {Failure::EndsEarly, Any, "", AnySide, "The formula ends where a value is missing"},
    {Failure::ValueExpected, Any, "", AnySide, "A value is missing before {}"},
    {Failure::EmptyGroupFormula, Any, "", AnySide, "An empty bracket pair is not a formula"},
    {Failure::EllipsisFormula, Any, "", AnySide, "... is not a formula"},
    {Failure::FunctionFormula, Any, "", AnySide, "{} needs an argument, as in {}(X)"},
});

/** @brief Largest finite double, as a person reads it (1.8e+308). */
std::string double_max_text() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1e", std::numeric_limits<double>::max());
    return buffer;
}

/** @brief Digits of the largest exact result the size bound allows (1.26 million). */
std::string exact_digits_text() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f million", kMaxResultBits * std::log10(2.0) / 1e6);
    return buffer;
}

/**
 * @brief Fills a row's text from the failure's fields, a number's digits before
 *        its point, and the engine's limits, each from its one constant.
 */
std::string fill_in(std::string_view text, const FailureFields& f) {
    static const std::string digits = std::to_string(kMaxDecimalDigits);
    static const std::string double_max = double_max_text();
    static const std::string exact_digits = exact_digits_text();
    return text::fill_in(text, {{"{}", f.text},
                                {"{op}", f.op},
                                {"{next}", f.next},
                                {"{whole}", std::string_view(f.text).substr(0, f.text.find('.'))},
                                {"{digits}", digits},
                                {"{double-max}", double_max},
                                {"{exact-digits}", exact_digits}});
}

/**
 * @brief Makes a text one line of at most kPersonTextMaxLength characters.
 * @details Control characters become spaces; a longer text is cut at a
 *          character boundary and ends with "…", so a field quoted from the
 *          display can never push the line out of its row.
 */
std::string fit_line(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    const std::vector<std::size_t> starts = text::char_starts(text);
    if (starts.size() <= kPersonTextMaxLength) return text;
    return text.substr(0, starts[kPersonTextMaxLength - 1]) + "\u2026";
}

bool fits(const Row& row, const EvaluationError& failure, FailedKey key) {
    const FailureFields& f = failure.fields();
    return row.kind == failure.kind() && (!row.key || *row.key == key) && (row.op.empty() || row.op == f.op) &&
           (!row.side || *row.side == f.side);
}

}  // namespace

std::string person_message(const EvaluationError& failure, FailedKey key) {
    const auto row = std::find_if(kRows.begin(), kRows.end(), [&](const Row& r) { return fits(r, failure, key); });
    if (row == kRows.end()) return fit_line(failure.what());  // every cause has a row; the tests hold it to that
    return fit_line(fill_in(row->text, failure.fields()));
}

std::string person_message(std::exception_ptr failure, FailedKey key) {
    try {
        std::rethrow_exception(failure);
    } catch (const EvaluationError& error) {
        return person_message(error, key);
    } catch (const std::bad_alloc&) {
        return "Not enough memory for this";
    } catch (const std::exception& error) {
        if (key == FailedKey::Graph) return kPlotFailedText;
        const std::string_view what = error.what();
        return fit_line(what.empty() ? kCannotComputeText : "Cannot compute: " + std::string(what));
    } catch (...) {
    }
    return key == FailedKey::Graph ? kPlotFailedText : kCannotComputeText;
}

}  // namespace calc
