/**
 * @file numeric.cpp
 * @brief Exact integers, correctly rounded doubles and the size bound.
 */
#include "numeric.hpp"

#include "text.hpp"

#include <mpfr.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace calc {
namespace {

/** @brief Digits and decimal exponent of a double: value = 0.d1d2...dn × 10^(exp + 1). */
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

/**
 * @brief Shortest round-trip digits of a finite, non-zero magnitude.
 * @param magnitude a positive finite double
 * @return the digits (no leading or trailing zeros) and the exponent of the first one
 */
ShortestDigits shortest_digits(double magnitude) {
    char buf[64];
    // Scientific form gives the shortest digits as d.ddd e±x whatever the magnitude.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = text.find('e');
    ShortestDigits out;
    for (char c : text.substr(0, e)) {
        if (c != '.') out.digits += c;
    }
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    const auto exp_text = text.substr(e + 1);
    const auto skip = exp_text.front() == '+' ? 1u : 0u;
    std::from_chars(exp_text.data() + skip, exp_text.data() + exp_text.size(), out.exponent);
    return out;
}

/** @brief A C locale for strtod, so number reading never depends on the user's settings. */
locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

/** @brief log2 of |value|, for a non-zero integer, without converting it to a double. */
double log2_abs(const BigInt& value) {
    long exp2 = 0;
    const double mantissa = mpz_get_d_2exp(&exp2, value.get_mpz_t());
    return static_cast<double>(exp2) + std::log2(std::fabs(mantissa));
}

/** @brief An MPFR number that clears itself, so no path can leak or double-free one. */
class MpfrNumber {
public:
    /** @brief A NaN of the given precision. @param precision bits of the significand */
    explicit MpfrNumber(mpfr_prec_t precision) { mpfr_init2(value, precision); }
    ~MpfrNumber() { mpfr_clear(value); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    /** @return the number, for MPFR calls */
    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

/**
 * @brief Narrows MPFR's exponent range to the double format's for one scope.
 * @details Only values computed in the wide range may be brought into it, by
 *          mpfr_check_range and mpfr_subnormalize; MPFR leaves every other
 *          operation on out-of-range inputs undefined.
 */
class DoubleExponentRange {
public:
    DoubleExponentRange() : emin(mpfr_get_emin()), emax(mpfr_get_emax()) {
        // The double format's range: subnormals down to 2^-1074, overflow at 2^1024.
        mpfr_set_emin(std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits + 1);
        mpfr_set_emax(std::numeric_limits<double>::max_exponent);
    }
    ~DoubleExponentRange() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
    DoubleExponentRange(const DoubleExponentRange&) = delete;
    DoubleExponentRange& operator=(const DoubleExponentRange&) = delete;

private:
    mpfr_exp_t emin;  ///< range to restore
    mpfr_exp_t emax;  ///< range to restore
};

/** @brief The characters of an unsigned decimal integer. */
constexpr std::string_view kDigits = "0123456789";

/** @brief Digits, a point and only zeros after it (3.0, 3.), unsigned. */
bool is_whole_with_point(std::string_view digits) {
    const auto point = digits.find('.');
    return point != std::string_view::npos && point > 0 &&
           digits.substr(0, point).find_first_not_of(kDigits) == std::string_view::npos &&
           digits.find_first_not_of('0', point + 1) == std::string_view::npos;
}

}  // namespace

bool is_decimal_text(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (text::is_digit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

double nearest_double(std::string_view text) {
    // glibc's strtod rounds correctly, gives ±HUGE_VAL beyond the range and a
    // signed zero below it; a copy makes the text null-terminated.
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale());
}

BigInt parse_integer(std::string_view text, OperandOf of) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of(kDigits) != std::string_view::npos) {
        throw EvaluationError(is_whole_with_point(digits) ? Failure::IntegerWithPoint : Failure::NotAnInteger,
                              {.text = std::string(text), .op = std::string(of.op), .side = of.side});
    }
    if (digits.size() > kMaxDecimalDigits) {
        throw EvaluationError(Failure::TooLongToRead);
    }
    BigInt value(std::string(digits), 10);
    if (text.front() == '-') value = -value;
    return value;
}

std::string integer_text(const BigInt& value) {
    // mpz_sizeinbase may overstate by one: only the real conversion can tell 4300 from 4301.
    const std::size_t size = mpz_sizeinbase(value.get_mpz_t(), 10);
    if (size > kMaxDecimalDigits + 1) {
        throw EvaluationError(Failure::TooLongToWrite);
    }
    std::string text = value.get_str(10);
    if (text.size() - (value < 0 ? 1 : 0) > kMaxDecimalDigits) {
        throw EvaluationError(Failure::TooLongToWrite);
    }
    return text;
}

double integer_to_double(const BigInt& value) {
    MpfrNumber x(std::numeric_limits<double>::digits);
    mpfr_set_z(x.get(), value.get_mpz_t(), MPFR_RNDN);
    const double result = mpfr_get_d(x.get(), MPFR_RNDN);
    if (std::isinf(result)) throw EvaluationError(Failure::BeyondDouble);
    return result;
}

double quotient_to_double(const BigInt& numerator, const BigInt& denominator) {
    const auto bits = std::max<mpfr_prec_t>(MPFR_PREC_MIN,
        static_cast<mpfr_prec_t>(mpz_sizeinbase(numerator.get_mpz_t(), 2)));
    MpfrNumber n(bits);
    MpfrNumber q(std::numeric_limits<double>::digits);
    mpfr_set_z(n.get(), numerator.get_mpz_t(), MPFR_RNDN);  // exact at this precision
    // Divide in MPFR's wide default range, where a numerator of millions of bits is
    // a valid input; the ternary value then lets the narrowing round only once.
    int inexact = mpfr_div_z(q.get(), n.get(), denominator.get_mpz_t(), MPFR_RNDN);
    const DoubleExponentRange narrow;
    inexact = mpfr_check_range(q.get(), inexact, MPFR_RNDN);
    mpfr_subnormalize(q.get(), inexact, MPFR_RNDN);
    return mpfr_get_d(q.get(), MPFR_RNDN);
}

std::string double_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0) return sign + "0.0";
    const ShortestDigits sd = shortest_digits(std::fabs(value));
    const std::string& d = sd.digits;
    const int e = sd.exponent;
    std::string out;
    if (e >= 16 || e < -4) {
        out = d.substr(0, 1);
        if (d.size() > 1) out += "." + d.substr(1);
        const int mag = e < 0 ? -e : e;
        out += e < 0 ? "e-" : "e+";
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    } else if (e >= 0) {
        const auto whole = static_cast<std::size_t>(e) + 1;
        if (d.size() <= whole) {
            out = d + std::string(whole - d.size(), '0') + ".0";
        } else {
            out = d.substr(0, whole) + "." + d.substr(whole);
        }
    } else {
        out = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d;
    }
    return sign + out;
}

void WorkBudget::charge_result(double bits) {
    if (!(bits <= kMaxResultBits) || bits > result_bits_left) throw EvaluationError(Failure::TooLarge);
    result_bits_left -= bits;
}

void WorkBudget::charge_operands(const BigInt& a, const BigInt& b) {
    operand_bits_left -= static_cast<double>(mpz_sizeinbase(a.get_mpz_t(), 2) + mpz_sizeinbase(b.get_mpz_t(), 2));
    if (operand_bits_left < 0.0) throw EvaluationError(Failure::TooLarge);
}

void check_power_size(const BigInt& base, const BigInt& exponent, WorkBudget& budget) {
    if (exponent <= 0 || abs(base) <= 1) return;  // 0, 1 or ±1 whatever the exponent
    if (!exponent.fits_ulong_p()) throw EvaluationError(Failure::TooLarge);
    budget.charge_result(exponent.get_d() * log2_abs(base));
}

void check_factorial_size(const BigInt& n, WorkBudget& budget) {
    if (n <= 1) return;
    if (!n.fits_ulong_p()) throw EvaluationError(Failure::TooLarge);
    budget.charge_result(std::lgamma(n.get_d() + 1.0) / std::log(2.0));
}

void check_product_size(const BigInt& a, const BigInt& b, WorkBudget& budget) {
    if (a == 0 || b == 0) return;
    budget.charge_result(log2_abs(a) + log2_abs(b));
}

}  // namespace calc
