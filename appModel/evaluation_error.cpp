/**
 * @file evaluation_error.cpp
 * @brief The message of every failure, from its cause and fields.
 */
#include "evaluation_error.hpp"

#include "numeric.hpp"
#include "text.hpp"

#include <array>
#include <string_view>

namespace calc {
namespace {

/**
 * @brief The form of one cause's message: {} is the text, {op} the operator,
 *        {next} what followed; {digits} is kMaxDecimalDigits and
 *        {invalid-char} kInvalidCharMessage.
 */
struct MessageForm {
    // Read only by the compile-time order check below; at run time a row is found by its position
    // alone, so this value labels the row but does not select it.
    Failure kind;
    std::string_view form;
};

// Shared by four causes that differ in kind() but not in wording. The start comes in through a
// placeholder because kInvalidCharMessage is a pointer constant, which cannot be pasted to a
// literal; with text "x" the message is "Neplatný znak ve výrazu: x".
constexpr std::string_view kInvalidChar = "{invalid-char}{}";
// Serves both refusals of parse_integer: "3.0" is IntegerWithPoint and "3.5" is NotAnInteger, yet
// both read "Error: '...' is not an integer.", so only kind() tells them apart.
constexpr std::string_view kNotInteger = "Error: '{}' is not an integer.";
// Covers a fraction, an infinity and a not-a-number alike; the value stands without quotes, as in
// "Error: inf is not a whole number." for the text "inf".
constexpr std::string_view kNotWhole = "Error: {} is not a whole number.";
constexpr std::string_view kNotAllowed = "Error: The character '{}' is not allowed in a formula.";

/** @brief One row per cause, in the order of Failure, so a cause's row is found by its value. */
constexpr auto kForms = std::to_array<MessageForm>({
    {Failure::InvalidCharacter, kInvalidChar},
    {Failure::VariableInEquals, kInvalidChar},
    {Failure::MessageInDisplay, kInvalidChar},
    {Failure::ExponentInDisplay, kInvalidChar},
    {Failure::MissingOperand, kMissingOperandMessage},
    {Failure::RootWithoutDegree, kMissingOperandMessage},
    {Failure::RootWithoutRadicand, kMissingOperandMessage},
    {Failure::EndsWithOperator, kMissingOperandMessage},
    {Failure::SignWithoutDigits, kMissingOperandMessage},
    {Failure::MinusAfterOperator, kMissingOperandMessage},
    {Failure::SkippedNumber, kMissingOperandMessage},
    {Failure::SkippedPoint, kMissingOperandMessage},
    {Failure::NoValue, kNoValueMessage},
    {Failure::EmptyExpression, kNoValueMessage},
    {Failure::OnlySkippedNumber, kNoValueMessage},
    {Failure::OnlySkippedPoint, kNoValueMessage},
    {Failure::NotANumber, "Error: '{}' is not a number."},
    {Failure::NotAnInteger, kNotInteger},
    {Failure::IntegerWithPoint, kNotInteger},
    {Failure::NotWhole, kNotWhole},
    {Failure::InfiniteValue, kNotWhole},
    {Failure::UndefinedValue, kNotWhole},
    {Failure::TooLarge, kTooLargeMessage},
    {Failure::TooLongToRead, "Error: An integer of more than {digits} digits cannot be read."},
    {Failure::TooLongToWrite, "Error: An integer of more than {digits} digits cannot be written."},
    {Failure::BeyondDouble, "Error: The integer is too large for a double."},
    {Failure::DivisionByZero, kDivisionByZeroMessage},
    {Failure::NegativeFactorial, kNegativeFactorialMessage},
    {Failure::SignedFactorial, kNegativeFactorialMessage},
    {Failure::NegativeExponent, kNegativeExponentMessage},
    {Failure::ZerothRoot, kZerothRootMessage},
    {Failure::EvenRoot, kEvenRootMessage},
    {Failure::PowerOverflow, kPowerOverflowMessage},
    {Failure::ZeroNegativePower, kZeroNegativePowerMessage},
    {Failure::RootOfZeroNegativeDegree, kZeroNegativePowerMessage},
    {Failure::UnknownOperator, "Error: Unknown operator '{op}'."},
    {Failure::FormulaDivisionByZero, "Error: Division by zero."},
    {Failure::QuotientTooLarge, "Error: The quotient is too large for a double."},
    {Failure::HexWithoutDigits, "Error: '0X' must be followed by hexadecimal digits."},
    {Failure::ExponentWithoutDigits, "Error: The exponent of '{}' has no digits."},
    {Failure::NumberIntoLetter, "Error: A number cannot run into a letter: '{}{next}'."},
    {Failure::LeadingZero, "Error: An integer cannot start with 0: '{}'."},
    {Failure::CharacterNotAllowed, kNotAllowed},
    {Failure::RootLeftOver, kNotAllowed},
    {Failure::VectorLengths, "Error: Vectors of different lengths."},
    {Failure::CannotApply, "Error: Cannot apply '{op}' to {}."},
    {Failure::CannotCall, "Error: {} cannot be called; write '*' before the bracket."},
    {Failure::NeedsArgument, "Error: '{}' needs an argument."},
    {Failure::CannotTake, "Error: '{op}' cannot take {}."},
    {Failure::EmptyFormula, "Error: The formula is empty."},
    {Failure::LeftOver, "Error: Unexpected '{}' after a complete value."},
    {Failure::NeverClosed, "Error: A '(' is never closed."},
    {Failure::ExpectedClosing, "Error: Expected ')' but found '{}'."},
    {Failure::NestedTooDeeply, "Error: The formula is nested too deeply."},
    {Failure::UndefinedName, "Error: The name '{}' is not defined."},
    {Failure::EndsEarly, "Error: The formula ends where a value is expected."},
    {Failure::ValueExpected, "Error: A value is expected before '{}'."},
    {Failure::EmptyGroupFormula, "Error: An empty bracket pair is not a formula."},
    {Failure::EllipsisFormula, "Error: '...' is not a formula."},
    {Failure::FunctionFormula, "Error: '{}' is a function, not a formula in x."},
});

// The array takes its size from its rows, so a forgotten row shows up here instead of as a read
// past the end. kFailureKinds is counted from FunctionFormula, so a cause added after that one
// must replace it there too.
static_assert(kForms.size() == kFailureKinds, "every cause has a message form");
// The count alone would accept two swapped rows, which would give each cause the other's message;
// this runs during compilation and costs nothing later.
static_assert([] {
    for (std::size_t i = 0; i < kForms.size(); ++i) {
        // A row repeated or out of place fails at its index: MissingOperand has the value 4, so
        // finding it at index 5 stops the build.
        if (static_cast<std::size_t>(kForms[i].kind) != i) return false;
    }
    return true;
}(), "the message forms follow the order of Failure");

}  // namespace

// EvaluationError calls this while building its base class, before it moves the fields into place,
// so what() is fixed at construction. kind must be a declared enumerator, since it becomes an
// index without a range check.
std::string failure_message(Failure kind, const FailureFields& fields) {
    // Converted once, on the first call, from the same limit that parse_integer and integer_text
    // enforce, so changing the limit changes the message too.
    static const std::string digits = std::to_string(kMaxDecimalDigits);
    // All five pairs are handed over whatever the form uses; a new placeholder in the table needs
    // its pair here. NumberIntoLetter with text "2" and next "a" ends in '2a'. The side field has
    // no placeholder, so failures differing only in side read the same.
    return text::fill_in(kForms[static_cast<std::size_t>(kind)].form,
                         {{"{}", fields.text},
                          {"{op}", fields.op},
                          {"{next}", fields.next},
                          {"{digits}", digits},
                          {"{invalid-char}", kInvalidCharMessage}});
}

}  // namespace calc
