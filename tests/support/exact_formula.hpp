/**
 * @file exact_formula.hpp
 * @brief A formula of the Graph key run exactly in MPFR at one x, with its
 *        derivative and which side of each jump x lies on: the truth that
 *        enclosures and plots are checked against.
 */
#pragma once

#include "exact_real.hpp"
#include "graph_expr.hpp"

#include <mpfr.h>

#include <cmath>
#include <vector>

namespace calc::test {

using Step = CompiledFormula::Step;
using Op = CompiledFormula::Op;

/** @brief Bits of the exact runs: a sum of any two doubles is exact, so x + 0.5 - x is 0.5 even at x = 1e300. */
constexpr mpfr_prec_t kBits = Real::kExactBits;

/** @brief f or a step of it at one x, exactly, with its derivative by the chain rule. */
struct Exact {
    Real value{0.0, kBits};
    Real slope{0.0, kBits};
    bool defined = true;         ///< every step had a value
    bool differentiable = true;  ///< every step had a derivative
};

/** @brief A constant of the formula: defined when finite, slope 0. */
inline Exact exact_constant(double c) {
    Exact e;
    e.defined = std::isfinite(c);
    mpfr_set_d(e.value.get(), c, MPFR_RNDN);
    return e;
}

/** @brief A double as an exact real. */
inline Real real(double d) { return Real(d, kBits); }

/** @return -1, 0 or 1 */
inline int sign(const Real& r) { return mpfr_sgn(r.get()); }

/** @brief Which operand of a step is a constant of the formula. */
enum class Constant { None, Left, Right };

/**
 * @brief a op b, exactly.
 * @param sides receives, for every step where f may jump, which side of the jump
 *        x lies on: a divisor's sign, a floor's value, the base's sign under a
 *        negative constant exponent, whether a constant 0 has a power e <= 0
 */
inline Exact combine(Op op, const Exact& a, const Exact& b, Constant constant, std::vector<double>& sides) {
    Exact r;
    r.defined = a.defined && b.defined;
    r.differentiable = a.differentiable && b.differentiable;
    if (!r.defined) return r;
    mpfr_ptr v = r.value.get();
    mpfr_ptr s = r.slope.get();
    Real t = real(0);
    switch (op) {
    case Op::Add:
        mpfr_add(v, a.value.get(), b.value.get(), MPFR_RNDN);
        mpfr_add(s, a.slope.get(), b.slope.get(), MPFR_RNDN);
        break;
    case Op::Sub:
        mpfr_sub(v, a.value.get(), b.value.get(), MPFR_RNDN);
        mpfr_sub(s, a.slope.get(), b.slope.get(), MPFR_RNDN);
        break;
    case Op::Mul:
        mpfr_mul(v, a.value.get(), b.value.get(), MPFR_RNDN);
        mpfr_mul(s, a.slope.get(), b.value.get(), MPFR_RNDN);
        mpfr_mul(t.get(), a.value.get(), b.slope.get(), MPFR_RNDN);
        mpfr_add(s, s, t.get(), MPFR_RNDN);
        break;
    case Op::Div:
    case Op::FloorDiv:
        sides.push_back(sign(b.value));
        if (sign(b.value) == 0) {
            r.defined = false;
            return r;
        }
        mpfr_div(v, a.value.get(), b.value.get(), MPFR_RNDN);
        // (a' - (a/b) b') / b
        mpfr_mul(t.get(), v, b.slope.get(), MPFR_RNDN);
        mpfr_sub(s, a.slope.get(), t.get(), MPFR_RNDN);
        mpfr_div(s, s, b.value.get(), MPFR_RNDN);
        if (op == Op::FloorDiv) {
            r.differentiable = r.differentiable && !mpfr_integer_p(v);
            mpfr_floor(v, v);
            mpfr_set_zero(s, 1);
            sides.push_back(mpfr_get_d(v, MPFR_RNDN));
        }
        break;
    case Op::Pow: {
        const int base = sign(a.value);
        if (constant == Constant::Right) sides.push_back(sign(b.value) < 0 ? base : 0);
        if (constant == Constant::Left) sides.push_back(base == 0 && sign(b.value) <= 0);
        if (base == 0) {
            if (sign(b.value) < 0) r.defined = false;
            mpfr_set_d(v, sign(b.value) == 0 ? 1.0 : 0.0, MPFR_RNDN);
        } else if (base < 0 && !mpfr_integer_p(b.value.get())) {
            r.defined = false;
        } else {
            mpfr_pow(v, a.value.get(), b.value.get(), MPFR_RNDN);
        }
        if (!r.defined) return r;
        if (constant == Constant::Right) {
            // c a^(c-1) a'; at a = 0 only for c = 0 or c >= 1
            if (base == 0 && sign(b.value) != 0 && mpfr_cmp_si(b.value.get(), 1) < 0) {
                r.differentiable = false;
            } else {
                mpfr_sub_si(t.get(), b.value.get(), 1, MPFR_RNDN);
                mpfr_pow(t.get(), a.value.get(), t.get(), MPFR_RNDN);
                mpfr_mul(t.get(), t.get(), b.value.get(), MPFR_RNDN);
                mpfr_mul(s, t.get(), a.slope.get(), MPFR_RNDN);
            }
        } else if (base > 0) {
            // a^b (b' ln a + b a'/a)
            Real u = real(0);
            mpfr_log(t.get(), a.value.get(), MPFR_RNDN);
            mpfr_mul(t.get(), t.get(), b.slope.get(), MPFR_RNDN);
            mpfr_div(u.get(), a.slope.get(), a.value.get(), MPFR_RNDN);
            mpfr_mul(u.get(), u.get(), b.value.get(), MPFR_RNDN);
            mpfr_add(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(s, v, t.get(), MPFR_RNDN);
        } else {
            r.differentiable = false;
        }
        break;
    }
    }
    return r;
}

/** @brief f at x run exactly, and which side of each jump x lies on. */
struct Run {
    Exact result;
    std::vector<double> sides;
};

inline Run run_exact(const CompiledFormula& f, double x) {
    Run run;
    if (f.is_constant()) {
        run.result = exact_constant(f.constant());
        return run;
    }
    std::vector<Exact> stack;
    for (const Step& step : f.steps()) {
        switch (step.form) {
        case Step::Form::LoadX: {
            Exact e = exact_constant(x);
            mpfr_set_si(e.slope.get(), 1, MPFR_RNDN);
            stack.push_back(e);
            break;
        }
        case Step::Form::Negate:
            mpfr_neg(stack.back().value.get(), stack.back().value.get(), MPFR_RNDN);
            mpfr_neg(stack.back().slope.get(), stack.back().slope.get(), MPFR_RNDN);
            break;
        case Step::Form::Apply: {
            // The language's one function is the square root.
            Exact& e = stack.back();
            if (!e.defined) break;
            if (sign(e.value) < 0) {
                e.defined = false;
                break;
            }
            mpfr_sqrt(e.value.get(), e.value.get(), MPFR_RNDN);
            if (sign(e.value) == 0) {
                e.differentiable = false;
                break;
            }
            mpfr_div(e.slope.get(), e.slope.get(), e.value.get(), MPFR_RNDN);
            mpfr_div_si(e.slope.get(), e.slope.get(), 2, MPFR_RNDN);
            break;
        }
        case Step::Form::Both: {
            const Exact right = stack.back();
            stack.pop_back();
            stack.back() = combine(step.op, stack.back(), right, Constant::None, run.sides);
            break;
        }
        case Step::Form::ConstantLeft:
            stack.back() = combine(step.op, exact_constant(step.constant), stack.back(), Constant::Left, run.sides);
            break;
        case Step::Form::ConstantRight:
            stack.back() = combine(step.op, stack.back(), exact_constant(step.constant), Constant::Right, run.sides);
            break;
        }
    }
    run.result = stack.back();
    return run;
}

}  // namespace calc::test
