/**
 * @file numeric.cpp
 * @brief Exact integers, correctly rounded doubles and the size bound.
 */
#include "appModel/numeric.hpp"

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

/** @brief Result bits still allowed in the open evaluation, or negative when none is open. */
thread_local double budget_left = -1.0;

/**
 * @brief Refuses an estimated result size over the bound, then charges the budget.
 * @param bits estimated size of the result in bits
 * @exception EvaluationError with kTooLargeMessage
 */
void charge(double bits) {
    if (!(bits <= kMaxResultBits)) throw EvaluationError(kTooLargeMessage);
    if (budget_left >= 0.0) {
        if (bits > budget_left) throw EvaluationError(kTooLargeMessage);
        budget_left -= bits;
    }
}

/** @brief log2 of |value|, for a non-zero integer, without converting it to a double. */
double log2_abs(const BigInt& value) {
    long exp2 = 0;
    const double mantissa = mpz_get_d_2exp(&exp2, value.get_mpz_t());
    return static_cast<double>(exp2) + std::log2(std::fabs(mantissa));
}

}  // namespace

bool is_decimal_text(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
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

BigInt parse_integer(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        throw EvaluationError("Error: '" + std::string(text) + "' is not an integer.");
    }
    if (digits.size() > kMaxDecimalDigits) {
        throw EvaluationError("Error: An integer of more than 4300 digits cannot be read.");
    }
    BigInt value(std::string(digits), 10);
    if (text.front() == '-') value = -value;
    return value;
}

std::string integer_text(const BigInt& value) {
    // mpz_sizeinbase may overstate by one: only the real conversion can tell 4300 from 4301.
    const std::size_t size = mpz_sizeinbase(value.get_mpz_t(), 10);
    if (size > kMaxDecimalDigits + 1) {
        throw EvaluationError("Error: An integer of more than 4300 digits cannot be written.");
    }
    std::string text = value.get_str(10);
    if (text.size() - (value < 0 ? 1 : 0) > kMaxDecimalDigits) {
        throw EvaluationError("Error: An integer of more than 4300 digits cannot be written.");
    }
    return text;
}

double integer_to_double(const BigInt& value) {
    mpfr_t x;
    mpfr_init2(x, std::numeric_limits<double>::digits);
    mpfr_set_z(x, value.get_mpz_t(), MPFR_RNDN);
    const double result = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    if (std::isinf(result)) throw EvaluationError("Error: The integer is too large for a double.");
    return result;
}

double quotient_to_double(const BigInt& numerator, const BigInt& denominator) {
    const auto bits = std::max<mpfr_prec_t>(MPFR_PREC_MIN,
        static_cast<mpfr_prec_t>(mpz_sizeinbase(numerator.get_mpz_t(), 2)));
    mpfr_t n, q;
    mpfr_init2(n, bits);
    mpfr_init2(q, std::numeric_limits<double>::digits);
    mpfr_set_z(n, numerator.get_mpz_t(), MPFR_RNDN);  // exact at this precision
    // Emulate the double format's exponent range so a subnormal quotient is rounded once.
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    int inexact = mpfr_div_z(q, n, denominator.get_mpz_t(), MPFR_RNDN);
    inexact = mpfr_check_range(q, inexact, MPFR_RNDN);
    mpfr_subnormalize(q, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(q, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_clear(n);
    mpfr_clear(q);
    return result;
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

void check_power_size(const BigInt& base, const BigInt& exponent) {
    if (exponent <= 0 || abs(base) <= 1) return;  // 0, 1 or ±1 whatever the exponent
    if (!exponent.fits_ulong_p()) throw EvaluationError(kTooLargeMessage);
    charge(exponent.get_d() * log2_abs(base));
}

void check_factorial_size(const BigInt& n) {
    if (n <= 1) return;
    if (!n.fits_ulong_p()) throw EvaluationError(kTooLargeMessage);
    charge(std::lgamma(n.get_d() + 1.0) / std::log(2.0));
}

void check_product_size(const BigInt& a, const BigInt& b) {
    if (a == 0 || b == 0) return;
    charge(log2_abs(a) + log2_abs(b));
}

WorkScope::WorkScope() : outermost(budget_left < 0.0) {
    if (outermost) budget_left = kMaxEvaluationBits;
}

WorkScope::~WorkScope() {
    if (outermost) budget_left = -1.0;
}

}  // namespace calc
