/**
 * @file failure_text.cpp
 * @brief The table from failure messages and display texts to lines for a person.
 */
#include "failure_text.hpp"

#include "equals.hpp"
#include "numeric.hpp"
#include "text.hpp"
#include "value.hpp"
#include "operators.hpp"
#include "math_lib.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace calc {
namespace {

/** @brief What std::bad_alloc says under libstdc++. */
constexpr std::string_view kOutOfMemoryMessage = "std::bad_alloc";
/** @brief The prefix a person does not need to read. */
constexpr std::string_view kErrorPrefix = "Error: ";

/** @brief Characters of the operators that take a value on each side. */
constexpr std::string_view kBinaryOperators = "+-*/^";
/** @brief What may stand right before "√" and still be its degree. */
constexpr std::string_view kDegreeEnds = "0123456789.)!";

/** @brief One failed press: what the rules look at. */
struct Failure {
    FailedKey key;                ///< the key pressed
    std::string_view display;     ///< the display text
    std::string_view detail;      ///< the text of the message between the rule's head and tail
};

/** @brief A condition on a failure beyond its message; nullptr in a rule means always. */
using Condition = bool (*)(const Failure&);

/**
 * @brief One row of the table.
 * @details A message matches when it starts with head and ends with tail; the
 *          text between them is the detail. An exact row matches only an empty
 *          detail. The text may hold the placeholders of kPlaceholders.
 */
struct Rule {
    std::string_view head;  ///< start of the message
    std::string_view tail;  ///< end of the message
    bool exact;             ///< the message is head + tail, nothing between
    Condition when;         ///< further condition on the display or detail, or nullptr
    std::string_view text;  ///< the line for a person
};

using text::is_digit;
using text::is_letter;

/**
 * @brief Whether the "-" at a position is a number's sign, as the tokenizer reads it.
 * @param d the display text
 * @param i index of a "-"
 * @return true at the start and after an operator that a sign may follow
 */
bool minus_is_sign(std::string_view d, std::size_t i) {
    return minus_is_sign_after(i == 0 ? std::string_view() : d.substr(i - 1, 1));
}

/** @brief Whether c is one of the characters in set. */
bool is_in(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

/** @brief Whether the display holds text. */
bool contains(std::string_view display, std::string_view text) { return display.find(text) != std::string_view::npos; }

/**
 * @brief The display without white space at its ends.
 * @param display the display text
 * @return the trimmed view
 */
std::string_view trimmed(std::string_view display) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const auto first = display.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return display.substr(first, display.find_last_not_of(kSpace) - first + 1);
}

/**
 * @brief Calls f on every run of digits and points in the display.
 * @param display the display text
 * @param f stops the scan by returning true
 * @return whether f returned true for some run
 */
template <class F>
bool any_number_run(std::string_view display, F f) {
    std::size_t i = 0;
    while (i < display.size()) {
        if (!is_digit(display[i]) && display[i] != '.') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < display.size() && (is_digit(display[end]) || display[end] == '.')) ++end;
        if (f(display.substr(i, end - i))) return true;
        i = end;
    }
    return false;
}

/** @brief The display is empty or only white space. */
bool display_is_blank(const Failure& f) { return trimmed(f.display).empty(); }

/** @brief A number with two points (1.2.3), which the engine skips as if it were not there. */
bool has_two_point_number(const Failure& f) {
    return any_number_run(f.display, [](std::string_view run) { return run.find('.') != run.rfind('.'); });
}

/** @brief A point with no digit beside it, which the engine skips too. */
bool has_lone_point(const Failure& f) {
    return any_number_run(f.display, [](std::string_view run) { return run.find_first_not_of('.') == std::string_view::npos; });
}

/** @brief The display ends with "√": the root has nothing to work on. */
bool ends_with_root(const Failure& f) { return trimmed(f.display).ends_with(kRootSign); }

/** @brief The display ends with an operator that wants a value after it. */
bool ends_with_operator(const Failure& f) {
    const std::string_view t = trimmed(f.display);
    return !t.empty() && is_in(t.back(), kBinaryOperators);
}

/** @brief A sign "-" (at the start or after + - * / () with no digit or point right after it, as in -(3). */
bool has_sign_without_digits(const Failure& f) {
    const std::string_view d = f.display;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] != '-' || !minus_is_sign(d, i)) continue;
        if (i + 1 == d.size() || (!is_digit(d[i + 1]) && d[i + 1] != '.')) return true;
    }
    return false;
}

/** @brief A "√" with no number, bracket or factorial before it to be its degree. */
bool has_root_without_degree(const Failure& f) {
    const std::string_view d = f.display;
    for (std::size_t at = d.find(kRootSign); at != std::string_view::npos; at = d.find(kRootSign, at + 1)) {
        if (at == 0 || !is_in(d[at - 1], kDegreeEnds)) return true;
    }
    return false;
}

/** @brief A radicand that starts with "-", which after "√" subtracts rather than signs. */
bool has_root_of_minus(const Failure& f) { return contains(f.display, std::string(kRootSign) + "-"); }

/** @brief An exponent that starts with "-", which after "^" subtracts rather than signs. */
bool has_power_of_minus(const Failure& f) { return contains(f.display, "^-"); }

/** @brief Two letters in a row: only a message (SYNTAX ERROR, DIV BY ZERO …) puts them there. */
bool holds_message(const Failure& f) {
    for (std::size_t i = 1; i < f.display.size(); ++i) {
        if (is_letter(f.display[i - 1]) && is_letter(f.display[i])) return true;
    }
    return false;
}

/** @brief The refused character is the Graph key's variable. */
bool detail_is_variable(const Failure& f) { return f.detail == "X" || f.detail == "x"; }

/** @brief The refused character is the "e" of a result like 1e+16 left in the display. */
bool detail_is_exponent_mark(const Failure& f) { return f.detail == "e"; }

/** @brief The refused number has a point but a whole value (3.0, 3.), which ! and ^ still refuse. */
bool detail_is_whole_with_point(const Failure& f) {
    const auto point = f.detail.find('.');
    if (point == std::string_view::npos) return false;
    const std::string_view before = f.detail.substr(0, point);
    return before.find_first_of("0123456789") != std::string_view::npos &&
           f.detail.find_first_not_of('0', point + 1) == std::string_view::npos;
}

/**
 * @brief Whether the refused number stands in the display with the given neighbours.
 * @param f the failure; its detail is the number as typed
 * @param before the character required right before it, or 0 for any
 * @param after the character required right after it, or 0 for any
 * @return true when some whole occurrence of the number has those neighbours
 */
bool number_stands_between(const Failure& f, char before, char after) {
    const std::string_view d = f.display;
    const std::string_view n = f.detail;
    if (n.empty()) return false;
    for (std::size_t at = d.find(n); at != std::string_view::npos; at = d.find(n, at + 1)) {
        const std::size_t end = at + n.size();
        const char prev = at > 0 ? d[at - 1] : '\0';
        const char next = end < d.size() ? d[end] : '\0';
        if (is_digit(prev) || prev == '.' || is_digit(next) || next == '.') continue;  // inside a longer number
        if ((before == 0 || prev == before) && (after == 0 || next == after)) return true;
    }
    return false;
}

/** @brief The refused number is the argument of a factorial. */
bool number_before_factorial(const Failure& f) { return number_stands_between(f, 0, '!'); }

/** @brief The refused number is an exponent. */
bool number_after_caret(const Failure& f) { return number_stands_between(f, '^', 0); }

/** @brief The refused value is an infinity: a number beyond the double range was used. */
bool detail_is_infinite(const Failure& f) { return f.detail == "inf" || f.detail == "-inf"; }

/** @brief The refused value is not a number: infinities were combined (∞ − ∞, 0 × ∞). */
bool detail_is_nan(const Failure& f) { return f.detail == "nan"; }

/** @brief Only factorials can have refused the value: the display has "!" and no "^". */
bool only_factorials(const Failure& f) { return contains(f.display, "!") && !contains(f.display, "^"); }

/** @brief Only powers can have refused the value: the display has "^" and no "!". */
bool only_powers(const Failure& f) { return contains(f.display, "^") && !contains(f.display, "!"); }

/** @brief A sign "-" glued to the number of a factorial (-3!), which makes it (-3)!. */
bool has_signed_factorial(const Failure& f) {
    const std::string_view d = f.display;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] != '-' || !minus_is_sign(d, i)) continue;
        std::size_t end = i + 1;
        while (end < d.size() && (is_digit(d[end]) || d[end] == '.')) ++end;
        if (end > i + 1 && end < d.size() && d[end] == '!') return true;
    }
    return false;
}

/** @brief The press was of "Graph". */
bool is_graph(const Failure& f) { return f.key == FailedKey::Graph; }

// Lines shared by several rows, so the same fault always reads the same.
/** @brief A number with two points. */
constexpr std::string_view kTwoPointsText = "A number can have only one decimal point";
/** @brief A point alone. */
constexpr std::string_view kLonePointText = "A decimal point needs a digit beside it";
/** @brief A negative or non-whole exponent. */
constexpr std::string_view kExponentText = "The exponent must be a whole number of 0 or more";
/** @brief A negative or non-whole factorial argument. */
constexpr std::string_view kFactorialText = "Factorials need whole numbers of 0 or more";
/** @brief A value beyond the double range. */
constexpr std::string_view kOutOfRangeText = "Out of range: + - * / and √ stop at {double-max}";

/**
 * @brief The table: the first row whose message, key and condition fit gives the line.
 * @details Rows for one message go from the narrowest display rule to the
 *          widest; the last rows catch every message, so no failure goes without a line.
 */
constexpr auto kRules = std::to_array<Rule>({
    // Either key.
    {kOutOfMemoryMessage, "", true, nullptr, "Not enough memory for this"},
    // "Graph" only lets the plot window's own failures escape.
    {"", "", false, is_graph, "The plot window could not be drawn"},

    // The tokenizer stops at the first character it has no rule for.
    {kInvalidCharMessage, "", false, detail_is_variable, "X is for Graph formulas; = cannot compute with it"},
    {kInvalidCharMessage, "", false, holds_message, "The display holds a message; press C first"},
    {kInvalidCharMessage, "", false, detail_is_exponent_mark, "= cannot read numbers like 1e+16; write 10^16"},
    {kInvalidCharMessage, "", false, nullptr, "= cannot compute with the character {}"},

    // An operand goes missing for several reasons; the display tells which.
    {kMissingOperandMessage, "", true, has_two_point_number, kTwoPointsText},
    {kMissingOperandMessage, "", true, has_lone_point, kLonePointText},
    {kMissingOperandMessage, "", true, ends_with_root, "A root needs a number after √, as in 2√9"},
    {kMissingOperandMessage, "", true, ends_with_operator, "The expression ends with an operator"},
    {kMissingOperandMessage, "", true, has_sign_without_digits, "A sign - needs digits after it, as in 0-(3)"},
    {kMissingOperandMessage, "", true, has_root_without_degree, "A root needs its degree before √, as in 2√9"},
    {kMissingOperandMessage, "", true, has_root_of_minus, "Put a negative radicand in brackets: 3√(-8)"},
    {kMissingOperandMessage, "", true, has_power_of_minus, kExponentText},
    {kMissingOperandMessage, "", true, nullptr, "An operator is missing a number beside it"},

    {kNoValueMessage, "", true, display_is_blank, "The display is empty; type an expression first"},
    {kNoValueMessage, "", true, has_two_point_number, kTwoPointsText},
    {kNoValueMessage, "", true, has_lone_point, kLonePointText},
    {kNoValueMessage, "", true, nullptr, "There is no number to compute"},

    // Typed numbers with a point given to ! or ^.
    {kNotIntegerHead, kNotIntegerTail, false, detail_is_whole_with_point, "Write {whole}, not {}: ! and ^ take integers"},
    {kNotIntegerHead, kNotIntegerTail, false, number_before_factorial, kFactorialText},
    {kNotIntegerHead, kNotIntegerTail, false, number_after_caret, kExponentText},
    {kNotIntegerHead, kNotIntegerTail, false, nullptr, "The base of ^ must be a whole number"},

    // Computed values: an infinity or not-a-number shown or used, or a fraction given to ! or ^.
    {kNotWholeHead, kNotWholeTail, false, detail_is_infinite, kOutOfRangeText},
    {kNotWholeHead, kNotWholeTail, false, detail_is_nan, "No result: a value beyond {double-max} was used"},
    {kNotWholeHead, kNotWholeTail, false, only_factorials, kFactorialText},
    {kNotWholeHead, kNotWholeTail, false, only_powers, "^ takes whole numbers only, not {}"},
    {kNotWholeHead, kNotWholeTail, false, nullptr, "! and ^ take whole numbers only, not {}"},

    // Limits of exact integers.
    {kTooLargeMessage, "", true, nullptr, "Too large: the limit is about {exact-digits} digits"},
    {kTooLongToWriteMessage, "", true, nullptr, "Results longer than {digits} digits cannot be shown"},
    {kTooLongToReadMessage, "", true, nullptr, "Numbers longer than {digits} digits cannot be read"},
    {kBeyondDoubleMessage, "", true, nullptr, kOutOfRangeText},

    // Refusals of the math library.
    {math_lib::kNegativeFactorialMessage, "", true, has_signed_factorial, "-3! is (-3)!, which fails; write 0-3! instead"},
    {math_lib::kNegativeFactorialMessage, "", true, nullptr, kFactorialText},
    {math_lib::kNegativeExponentMessage, "", true, nullptr, kExponentText},
    {math_lib::kZerothRootMessage, "", true, nullptr, "A root of degree 0 does not exist"},
    {math_lib::kEvenRootMessage, "", true, nullptr, "Even roots of negative numbers are not real"},
    {math_lib::kPowerOverflowMessage, "", true, nullptr, kOutOfRangeText},
    {math_lib::kZeroNegativePowerMessage, "", true, nullptr, "A root of 0 needs a degree above 0"},
    {math_lib::kDivisionByZeroMessage, "", true, nullptr, "Division by zero has no result"},

    // Anything else still says what went wrong, in its own words.
    {kErrorPrefix, "", false, nullptr, "Cannot compute: {}"},
    {"", "", true, nullptr, "This cannot be computed"},
    {"", "", false, nullptr, "Cannot compute: {}"},
});

/** @brief Largest finite double, as a person reads it (1.8e+308). */
std::string double_max_text(std::string_view) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1e", std::numeric_limits<double>::max());
    return buffer;
}

/** @brief Digits of the largest exact result the size bound allows (1.26 million). */
std::string exact_digits_text(std::string_view) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f million", kMaxResultBits * std::log10(2.0) / 1e6);
    return buffer;
}

/** @brief A placeholder of a rule's text and what stands for it, given the detail. */
struct Placeholder {
    std::string_view name;                          ///< as written in a rule's text
    std::string (*value)(std::string_view detail);  ///< its text for the message's detail
};

/** @brief The detail, the engine's limits (each from its one constant) and a number's digits before its point. */
constexpr std::array<Placeholder, 5> kPlaceholders{{
    {"{}", [](std::string_view detail) { return std::string(detail); }},
    {"{whole}", [](std::string_view detail) { return std::string(detail.substr(0, detail.find('.'))); }},
    {"{digits}", [](std::string_view) { return std::to_string(kMaxDecimalDigits); }},
    {"{double-max}", double_max_text},
    {"{exact-digits}", exact_digits_text},
}};

/**
 * @brief Fills a rule's text.
 * @param text the text with placeholders
 * @param detail the detail of the message
 * @return the filled text
 */
std::string fill_in(std::string_view text, std::string_view detail) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const Placeholder* found = nullptr;
        for (const Placeholder& p : kPlaceholders) {
            if (text.substr(i).starts_with(p.name)) found = &p;
        }
        if (found == nullptr) {
            out += text[i++];
            continue;
        }
        out += found->value(detail);
        i += found->name.size();
    }
    return out;
}

/**
 * @brief Makes a text one line of at most kPersonTextMaxLength characters.
 * @details Control characters become spaces; a longer text is cut at a
 *          character boundary and ends with "…", so a detail quoted from an
 *          unknown message can never push the line out of its row.
 * @param text the filled text
 * @return the line
 */
std::string fit_line(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A stray byte counts as one character, as the window draws it.
        const std::size_t length = std::max<std::size_t>(1, text::char_length(text, i));
        if (++characters == kPersonTextMaxLength && i + length < text.size()) {
            return text.substr(0, i) + "\u2026";
        }
        i += length;
    }
    return text;
}

/**
 * @brief Whether a rule's message pattern fits, and the detail it leaves.
 * @param rule the row
 * @param message the failure message
 * @param detail set to the text between head and tail when it fits
 * @return whether it fits
 */
bool matches(const Rule& rule, std::string_view message, std::string_view& detail) {
    if (message.size() < rule.head.size() + rule.tail.size()) return false;
    if (!message.starts_with(rule.head) || !message.ends_with(rule.tail)) return false;
    detail = message.substr(rule.head.size(), message.size() - rule.head.size() - rule.tail.size());
    return !rule.exact || detail.empty();
}

}  // namespace

std::string person_message(std::string_view display_text, std::string_view failure_message, FailedKey key) {
    for (const Rule& rule : kRules) {
        Failure failure{key, display_text, {}};
        if (!matches(rule, failure_message, failure.detail)) continue;
        if (rule.when != nullptr && !rule.when(failure)) continue;
        return fit_line(fill_in(rule.text, failure.detail));
    }
    return fit_line(std::string(failure_message));  // unreachable: the last row fits every message
}

}  // namespace calc
