/**
 * @file exact_real.hpp
 * @brief A real number in MPFR at a chosen precision, for checking that an
 *        interval holds an exact result.
 */
#pragma once

#include "interval.hpp"

#include <mpfr.h>

#include <cstdio>
#include <ostream>

namespace calc::test {

/** @brief MPFR's widest exponents, set once per program: no exact value over- or underflows. */
inline const bool kWidestExponents = (mpfr_set_emin(mpfr_get_emin_min()), mpfr_set_emax(mpfr_get_emax_max()), true);

/** @brief An MPFR number with value semantics. */
class Real {
public:
    /** @brief Bits in which the sum or product of two doubles is exact. */
    static constexpr mpfr_prec_t kExactBits = 2200;

    explicit Real(double d = 0.0, mpfr_prec_t bits = kExactBits) {
        mpfr_init2(v_, bits);
        mpfr_set_d(v_, d, MPFR_RNDN);
    }
    Real(const Real& other) {
        mpfr_init2(v_, mpfr_get_prec(other.v_));
        mpfr_set(v_, other.v_, MPFR_RNDN);
    }
    Real& operator=(const Real& other) {
        if (this != &other) mpfr_set(v_, other.v_, MPFR_RNDN);
        return *this;
    }
    ~Real() { mpfr_clear(v_); }

    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }

    /** @return the largest double not above it */
    double down() const { return mpfr_get_d(v_, MPFR_RNDD); }
    /** @return the smallest double not below it */
    double up() const { return mpfr_get_d(v_, MPFR_RNDU); }

    friend std::ostream& operator<<(std::ostream& out, const Real& r) {
        char text[64];
        mpfr_snprintf(text, sizeof text, "%.20Rg", r.v_);
        return out << text;
    }

private:
    mpfr_t v_;
};

/** @brief Whether x holds the real r (an infinite bound holds every real beyond the doubles). */
inline bool holds(const interval::Interval& x, const Real& r) {
    return !mpfr_nan_p(r.get()) && x.lo <= r.down() && r.up() <= x.hi;
}

}  // namespace calc::test

namespace calc::interval {

/** @brief Prints an interval with every digit, for failure messages. */
inline std::ostream& operator<<(std::ostream& out, const Interval& x) {
    char text[64];
    std::snprintf(text, sizeof text, "[%.17g, %.17g]", x.lo, x.hi);
    return out << text;
}

}  // namespace calc::interval
