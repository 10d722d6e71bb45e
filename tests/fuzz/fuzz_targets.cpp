/**
 * @file fuzz_targets.cpp
 * @brief The fuzz target bodies: the "=" press, the "Graph" press and the
 *        text form of doubles, each with the properties its outcome must keep.
 */
#include "fuzz_targets.hpp"

#include "equals.hpp"
#include "graph_command.hpp"
#include "graph_expr.hpp"
#include "numeric.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

namespace calc::fuzz {
namespace {

/** @brief A stream buffer that drops everything, so traces cost no memory. */
class NullBuffer : public std::streambuf {
protected:
    /** @brief Accepts and drops one character. */
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    /** @brief Accepts and drops a run. */
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

/** @brief The trace stream of every fuzzed press. */
std::ostream& null_trace() {
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

/** @brief The display messages a press of "=" may show instead of a number. */
constexpr std::array<std::string_view, 3> kMessages{kSyntaxErrorDisplay, kInvalidExprDisplay, kDivByZeroDisplay};

/**
 * @brief Whether a shown text is a number as the display writes them.
 * @return true for an optional "-", digits with at most one "." (at least one
 *         digit), and optionally e, a sign and digits
 */
bool is_shown_number(std::string_view text) {
    const std::size_t e = text.find('e');
    if (!is_decimal_text(text.substr(0, e)) || text.starts_with('+')) return false;
    if (e == std::string_view::npos) return true;
    std::string_view exponent = text.substr(e + 1);
    if (exponent.empty() || (exponent.front() != '+' && exponent.front() != '-')) return false;
    exponent.remove_prefix(1);
    return !exponent.empty() && exponent.find_first_not_of("0123456789") == std::string_view::npos;
}

/**
 * @brief Refuses a message that would not make one line of a report or trace.
 * @param message a failure's message
 * @param where which press produced it
 * @exception FuzzFinding for a line break in the message
 */
void check_one_line(std::string_view message, const char* where) {
    if (message.find_first_of("\n\r") != std::string_view::npos) {
        throw FuzzFinding(std::string(where) + ": a failure message breaks the line: " + std::string(message));
    }
}

/**
 * @brief One press of "=".
 * @return the new display text, or nothing when the press failed as allowed
 * @exception FuzzFinding for a shown text that is neither a message nor a number
 */
std::optional<std::string> press_equals(const std::string& text) {
    std::string shown;
    try {
        shown = evaluate_equals(text, null_trace());
    } catch (const EvaluationError& error) {
        check_one_line(error.what(), "=");
        return std::nullopt;
    }
    for (std::string_view message : kMessages) {
        if (shown == message) return shown;
    }
    if (!is_shown_number(shown)) throw FuzzFinding("= shows '" + shown + "' for '" + text + "'");
    return shown;
}

/**
 * @brief Reads a decimal text back with the C library.
 * @param text a finite decimal number
 * @return the nearest double
 */
double read_back(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

/** @brief Whether two doubles have the same bits (so -0.0 differs from 0.0). */
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/** @brief Significant digits and decimal exponent of a number as printf writes it with %e. */
struct Scientific {
    std::string digits;  ///< d1 d2 ... dk, no "."
    int exponent = 0;    ///< E of d1.d2...dk × 10^E
};

/**
 * @brief A positive finite double correctly rounded to k significant digits.
 * @param magnitude the double, positive and finite
 * @param k number of digits, 1 to 17
 * @return the digits and exponent printf gives
 */
Scientific rounded(double magnitude, int k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", k - 1, magnitude);
    const std::string text(buf);
    Scientific out;
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') out.digits += c;
    }
    out.exponent = std::atoi(text.c_str() + e + 1);
    return out;
}

/**
 * @brief The k-digit decimal one unit in the last place above or below.
 * @param s a k-digit decimal
 * @param step +1 or -1
 * @return the neighbour, renormalised when it gains or loses a digit
 */
Scientific neighbour(Scientific s, int step) {
    std::string& d = s.digits;
    const std::size_t k = d.size();
    if (step > 0) {
        std::size_t i = k;
        while (i > 0 && d[i - 1] == '9') d[--i] = '0';
        if (i == 0) {
            d = "1" + std::string(k - 1, '0');
            ++s.exponent;
        } else {
            ++d[i - 1];
        }
    } else {
        std::size_t i = k;
        while (i > 0 && d[i - 1] == '0') d[--i] = '9';
        if (i > 0) --d[i - 1];
        if (d.front() == '0') {  // 1000 - 1 is 0999: one digit fewer, one place lower
            d = std::string(k, '9');
            --s.exponent;
        }
    }
    return s;
}

/** @brief The text d1.d2...dk e E that strtod reads. */
std::string scientific_text(const Scientific& s) {
    return s.digits.substr(0, 1) + "." + s.digits.substr(1) + "e" + std::to_string(s.exponent);
}

/**
 * @brief Significant digits and exponent of a text form written by double_text.
 * @param text a finite, non-zero text form without its sign
 * @return the digits without leading or trailing zeros, and the exponent of the first one
 * @exception FuzzFinding when the text is not of the expected layout
 */
Scientific parse_text_form(const std::string& text) {
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == mantissa.size()) {
        if (e == std::string::npos || point != std::string::npos) throw FuzzFinding("bad layout: " + text);
    }
    std::string all;
    for (char c : mantissa) {
        if (c != '.') all += c;
    }
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) throw FuzzFinding("no significant digit: " + text);
    Scientific out;
    const std::size_t last = all.find_last_not_of('0');
    out.digits = all.substr(first, last - first + 1);
    const long whole = static_cast<long>(point == std::string::npos ? mantissa.size() : point);
    out.exponent = static_cast<int>(whole - 1 - static_cast<long>(first));
    if (e != std::string::npos) {
        const std::string exp_text = text.substr(e + 1);
        if (exp_text.size() < 3 || (exp_text[0] != '+' && exp_text[0] != '-')) {
            throw FuzzFinding("bad exponent: " + text);
        }
        out.exponent += std::atoi(exp_text.c_str());
    }
    return out;
}

/**
 * @brief A formula read afresh over given x values, as the Graph key once evaluated it each time.
 * @param formula the rewritten display text
 * @param xs the x values
 * @return one value per x, or the failure's message
 */
std::variant<std::vector<double>, std::string> fresh_values(const std::string& formula, std::span<const double> xs) {
    const SampleVector at(xs.begin(), xs.end());
    const Names names{{"X", at}, {"x", at}, {"sqrt", GraphFunction{"sqrt", [](double v) { return std::sqrt(v); }}}};
    try {
        const GraphValue y = eval_graph_expr(formula, names);
        if (const auto* vector = std::get_if<SampleVector>(&y)) return *vector;
        if (const auto* fn = std::get_if<GraphFunction>(&y)) {
            return EvaluationError(Failure::FunctionFormula, {.text = std::string(fn->name)}).what();
        }
        const auto* integer = std::get_if<BigInt>(&y);
        return std::vector<double>(xs.size(), integer ? integer_to_double(*integer) : std::get<double>(y));
    } catch (const EvaluationError& error) {
        return std::string(error.what());
    }
}

/** @brief Whether two runs of doubles are the same bit for bit. */
bool same_values(std::span<const double> a, std::span<const double> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); });
}

/** @brief x values beyond the samples: zeros of both signs, the ends of the double range, infinities, not-a-number. */
const std::array<double, 8> kOddXs = {0.0, -0.0, 5e-324, 1e308, -1e308, INFINITY, -INFINITY, NAN};

/**
 * @brief The formula read once for a press gives what reading it afresh gives, at the samples and elsewhere.
 * @exception FuzzFinding when they differ in failure or in any bit of a value
 */
void check_compiled_agrees(const std::string& text, const GraphOutcome& outcome) {
    const std::string formula = rewrite_graph_text(text);
    const auto fresh = fresh_values(formula, outcome.failure ? graph_samples() : outcome.xs);
    if (outcome.failure) {
        const auto* message = std::get_if<std::string>(&fresh);
        if (message == nullptr || *message != outcome.failure->error.what()) {
            throw FuzzFinding("Graph: read once it fails with " + std::string(outcome.failure->error.what()) +
                              ", afresh " + (message ? *message : "not at all"));
        }
        return;
    }
    const auto* ys = std::get_if<std::vector<double>>(&fresh);
    if (ys == nullptr) throw FuzzFinding("Graph: read afresh it fails with " + std::get<std::string>(fresh));
    if (!same_values(*ys, outcome.ys)) throw FuzzFinding("Graph: the values read once differ from those read afresh");
    std::array<double, kOddXs.size()> odd{};
    outcome.curve(kOddXs, odd);
    const auto fresh_odd = fresh_values(formula, kOddXs);
    if (!same_values(std::get<std::vector<double>>(fresh_odd), odd)) {
        throw FuzzFinding("Graph: at x beyond the samples the values read once differ from those read afresh");
    }
}

/**
 * @brief The formula over intervals keeps an enclosure's form: over every
 *        kGapStride-th gap between samples, each odd x alone, and all doubles at once.
 * @exception FuzzFinding for a bound that is not-a-number, a value empty though
 *            defined somewhere (or the reverse), or continuity claimed where it is not defined
 */
void check_enclosures_well_formed(const GraphOutcome& outcome) {
    // The form is a property of each enclosure alone; a sample of the gaps keeps a
    // formula of thousands of steps within the fuzzer's time limit under the sanitizers.
    constexpr std::size_t kGapStride = 64;
    std::vector<interval::Interval> xs = {interval::Interval::entire()};
    for (std::size_t k = 0; k + 1 < outcome.xs.size(); k += kGapStride) {
        xs.push_back({outcome.xs[k], outcome.xs[k + 1]});
    }
    for (double x : kOddXs) xs.push_back(interval::Interval::point(x));
    std::vector<interval::Enclosure> out(xs.size());
    outcome.enclosure(xs, out);
    for (const interval::Enclosure& e : out) {
        const bool nan = std::isnan(e.value.lo) || std::isnan(e.value.hi) || std::isnan(e.slope.lo) || std::isnan(e.slope.hi);
        if (nan || e.value.is_empty() != (e.defined == interval::Defined::Nowhere) ||
            (e.continuous && e.defined != interval::Defined::Everywhere)) {
            throw FuzzFinding("Graph: an enclosure out of form");
        }
    }
}

}  // namespace

void fuzz_equals(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A shown number is a display text too; pressing "=" on it again must also end well.
    if (const auto shown = press_equals(text)) press_equals(*shown);
}

void fuzz_graph(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const GraphOutcome outcome = prepare_graph(text);
    check_compiled_agrees(text, outcome);
    if (outcome.failure) {
        check_one_line(outcome.failure->message, "Graph");
        if (!outcome.xs.empty() || !outcome.ys.empty()) throw FuzzFinding("Graph: points next to a failure");
        return;
    }
    if (outcome.xs.size() != kGraphSampleCount || outcome.ys.size() != kGraphSampleCount) {
        throw FuzzFinding("Graph: " + std::to_string(outcome.ys.size()) + " values for " +
                          std::to_string(outcome.xs.size()) + " samples");
    }
    check_enclosures_well_formed(outcome);
}

void fuzz_double_text(const std::uint8_t* data, std::size_t size) {
    std::array<unsigned char, sizeof(double)> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    double value = 0.0;
    std::memcpy(&value, bytes.data(), sizeof value);
    const std::string text = double_text(value);

    if (std::isnan(value) || std::isinf(value)) {
        const char* expected = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
        if (text != expected) throw FuzzFinding("non-finite written as " + text);
        return;
    }
    if (!same_bits(read_back(text), value)) throw FuzzFinding(text + " does not read back");
    if (value == 0.0) {
        if (text != (std::signbit(value) ? "-0.0" : "0.0")) throw FuzzFinding("zero written as " + text);
        return;
    }
    const bool negative = std::signbit(value);
    if (negative != text.starts_with('-')) throw FuzzFinding("sign lost: " + text);
    const double magnitude = std::fabs(value);
    const Scientific chosen = parse_text_form(text.substr(negative ? 1 : 0));
    const int n = static_cast<int>(chosen.digits.size());

    // No decimal of fewer digits reads back: the nearest one of each length and
    // its two neighbours cover both sides of the value's rounding interval.
    for (int k = 1; k < n; ++k) {
        const Scientific near = rounded(magnitude, k);
        for (const Scientific& s : {near, neighbour(near, 1), neighbour(near, -1)}) {
            if (same_bits(read_back(scientific_text(s)), magnitude)) {
                throw FuzzFinding(text + " is longer than " + scientific_text(s));
            }
        }
    }
    // Of the n-digit decimals that read back, the nearest to the value is chosen.
    const Scientific near = rounded(magnitude, n);
    const bool near_reads_back = same_bits(read_back(scientific_text(near)), magnitude);
    if (near_reads_back && (near.digits != chosen.digits || near.exponent != chosen.exponent)) {
        throw FuzzFinding(text + " is not the nearest, " + scientific_text(near) + " is");
    }
    const bool exponent_form = text.find('e') != std::string::npos;
    if (exponent_form != (chosen.exponent >= 16 || chosen.exponent < -4)) {
        throw FuzzFinding(text + " has the wrong layout for exponent " + std::to_string(chosen.exponent));
    }
}

}  // namespace calc::fuzz
