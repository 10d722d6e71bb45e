/**
 * @file evaluation_error.hpp
 * @brief The failure of an evaluation as data: its cause and what a text about it needs.
 * @details Whoever throws knows why: the tokenizer knows the character, an
 *          operator which operand it lacked, a conversion the value. That is
 *          recorded here, so the standard-error report (the message) and the
 *          line a person reads are both made from the same fields, and nothing
 *          has to take a message apart again to learn what went wrong.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace calc {

/** @brief Start of the "=" tokenizer's message; the offending character follows. */
inline constexpr const char* kInvalidCharMessage = "Neplatný znak ve výrazu: ";
/** @brief Refusal by the size bound of exact integers. */
inline constexpr const char* kTooLargeMessage = "Error: Result is too large.";
/** @brief An operator found too few operands. */
inline constexpr const char* kMissingOperandMessage = "Error: An operand is missing.";
/** @brief A press whose expression has no value (empty, or "()"). */
inline constexpr const char* kNoValueMessage = "Error: The expression has no value.";
/** @brief Refusal of a zero divisor by the math library. */
inline constexpr const char* kDivisionByZeroMessage = "Error: Division by zero is not allowed.";
/** @brief Refusal of a negative factorial argument. */
inline constexpr const char* kNegativeFactorialMessage =
    "Error: Factorial can only be calculated for non-negative integers.";
/** @brief Refusal of a negative exponent of an exact power. */
inline constexpr const char* kNegativeExponentMessage = "Error: Exponent should be natural number.";
/** @brief Refusal of a root of degree zero. */
inline constexpr const char* kZerothRootMessage = "Error: Zeroth root is not defined.";
/** @brief Refusal of an even root of a negative radicand. */
inline constexpr const char* kEvenRootMessage =
    "Error: Even root of a negative number does not exist in real numbers.";
/** @brief Refusal of a double power that overflows from finite operands. */
inline constexpr const char* kPowerOverflowMessage = "Error: Result of the power is too large.";
/** @brief Refusal of zero raised to a negative power. */
inline constexpr const char* kZeroNegativePowerMessage = "Error: Zero cannot be raised to a negative power.";

/** @brief Why an evaluation failed; each cause has one message form. */
enum class Failure : std::uint8_t {
    // "=" tokenizer: a character it has no rule for (text: the character).
    InvalidCharacter,
    VariableInEquals,   ///< X or x, which only Graph reads
    MessageInDisplay,   ///< a letter of a word such as SYNTAX ERROR left in the display
    ExponentInDisplay,  ///< the e of a result such as 1e+16 left in the display

    // An operator found no operand (op: the operator, where known).
    MissingOperand,
    RootWithoutDegree,    ///< "√" with nothing before it that could be its degree
    RootWithoutRadicand,  ///< "√" at the end
    EndsWithOperator,     ///< a binary operator at the end
    SignWithoutDigits,    ///< a sign "-" followed by no digit, as in -(3)
    MinusAfterOperator,   ///< "-" right after "^" or "√" (op), where it subtracts
    SkippedNumber,        ///< a malformed number (text) was left out, and its place stayed empty
    SkippedPoint,         ///< as SkippedNumber for a point without digits

    // Nothing is left at "=".
    NoValue,
    EmptyExpression,    ///< nothing but white space was typed
    OnlySkippedNumber,  ///< only a malformed number (text) stood there
    OnlySkippedPoint,   ///< only a point without digits stood there

    // Conversions of values (text: the text or the value's text form; op, side: what it was for).
    NotANumber,
    NotAnInteger,
    IntegerWithPoint,  ///< a typed whole number written with a point, such as 3.0
    NotWhole,          ///< a computed double with a fraction
    InfiniteValue,     ///< an infinity where an integer is needed
    UndefinedValue,    ///< a not-a-number where an integer is needed

    // Limits of exact integers and doubles.
    TooLarge,
    TooLongToRead,
    TooLongToWrite,
    BeyondDouble,

    // Refusals of the math library.
    DivisionByZero,
    NegativeFactorial,
    SignedFactorial,  ///< as NegativeFactorial, for a typed number with its sign (text), as in -3!
    NegativeExponent,
    ZerothRoot,
    EvenRoot,
    PowerOverflow,
    ZeroNegativePower,
    RootOfZeroNegativeDegree,  ///< as ZeroNegativePower, met by a root
    UnknownOperator,           ///< op

    // The graph language.
    FormulaDivisionByZero,
    QuotientTooLarge,
    HexWithoutDigits,
    ExponentWithoutDigits,  ///< text: the literal up to its exponent mark
    NumberIntoLetter,       ///< text: the number; next: the letter after it
    LeadingZero,            ///< text: the literal
    CharacterNotAllowed,    ///< text: the character
    RootLeftOver,           ///< as CharacterNotAllowed for a "√" with no radicand after it
    VectorLengths,
    CannotApply,       ///< op to text (a description of the value)
    CannotCall,        ///< text: a description of the value before the bracket
    NeedsArgument,     ///< text: the function's name
    CannotTake,        ///< op: the function's name; text: a description of the argument
    EmptyFormula,
    LeftOver,          ///< text: the token after a complete value
    NeverClosed,
    ExpectedClosing,   ///< text: what came instead
    NestedTooDeeply,
    UndefinedName,     ///< text
    EndsEarly,
    ValueExpected,     ///< text: the token where a value should be
    EmptyGroupFormula,
    EllipsisFormula,
    FunctionFormula,   ///< text: the function's name
};

/** @brief Number of causes: Failure's values run from 0 to this less one. */
inline constexpr std::size_t kFailureKinds = static_cast<std::size_t>(Failure::FunctionFormula) + 1;

/** @brief Which operand of an operator a failure concerns. */
enum class Side : std::uint8_t { None, Left, Right };

/** @brief What a text about a failure may need besides its cause. */
struct FailureFields {
    std::string text{};     ///< the character, number, value, name or piece of formula concerned
    std::string op{};
    Side side = Side::None; ///< which of its operands
    std::string next{};     ///< what followed (the letter after a number)
};

/**
 * @brief The message of a failure, as the standard-error report writes it.
 * @param fields its fields; unused ones are ignored
 * @return the message, made only from kind and fields
 */
std::string failure_message(Failure kind, const FailureFields& fields);

/**
 * @brief A failure of evaluation: its cause and fields; what() is the message they make.
 * @details Raised by the tokenizer, the conversions, the math library and the
 *          graph expression evaluator; nothing in the model catches it.
 */
class EvaluationError : public std::runtime_error {
public:
    /** @brief A failure with its fields. */
    explicit EvaluationError(Failure kind, FailureFields fields = {})
        : std::runtime_error(failure_message(kind, fields)), kind_(kind), fields_(std::move(fields)) {}

    /** @return the cause */
    Failure kind() const noexcept { return kind_; }
    /** @return what a text about it needs */
    const FailureFields& fields() const noexcept { return fields_; }

private:
    Failure kind_;
    FailureFields fields_;
};

}  // namespace calc
