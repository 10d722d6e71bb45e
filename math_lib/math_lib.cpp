/**
 * @file math_lib.cpp
 * @brief The arithmetic behind the "=" key.
 */
#include "math_lib.hpp"

#include <cmath>

namespace calc::math_lib {

double add(double a, double b) { return a + b; }

double sub(double a, double b) { return a - b; }

double mul(double a, double b) { return a * b; }

double div(double a, double b) {
    if (b == 0.0) throw EvaluationError(Failure::DivisionByZero);
    return a / b;
}

BigInt fac(const BigInt& n, WorkBudget& budget) {
    if (n < 0) throw EvaluationError(Failure::NegativeFactorial);
    // The estimate refuses before GMP ever sees an argument it could not finish.
    check_factorial_size(n, budget);
    BigInt result;
    mpz_fac_ui(result.get_mpz_t(), n.get_ui());
    return result;
}

BigInt fac(const BigInt& n) {
    WorkBudget budget;
    return fac(n, budget);
}

BigInt power(const BigInt& x, const BigInt& y, WorkBudget& budget) {
    if (y < 0) throw EvaluationError(Failure::NegativeExponent);
    if (y == 0) return BigInt(1);
    // These bases keep their size whatever the exponent, which may not fit a word.
    if (x == 0 || x == 1) return x;
    if (x == -1) return BigInt(mpz_odd_p(y.get_mpz_t()) ? -1 : 1);
    check_power_size(x, y, budget);
    BigInt result;
    mpz_pow_ui(result.get_mpz_t(), x.get_mpz_t(), y.get_ui());
    return result;
}

BigInt power(const BigInt& x, const BigInt& y) {
    WorkBudget budget;
    return power(x, y, budget);
}

double double_power(double x, double y) {
    if (x == 0.0 && y < 0.0 && std::isfinite(y)) throw EvaluationError(Failure::ZeroNegativePower);
    const double result = std::pow(x, y);
    if (std::isinf(result) && std::isfinite(x) && std::isfinite(y)) {
        throw EvaluationError(Failure::PowerOverflow);
    }
    return result;
}

double root(double x, double n) {
    if (n == 0.0) throw EvaluationError(Failure::ZerothRoot);
    if (x < 0.0 && std::fmod(n, 2.0) == 0.0) throw EvaluationError(Failure::EvenRoot);
    const double exponent = 1.0 / n;
    // The power would refuse this too; a root of 0 reads differently from a power of 0.
    if (x == 0.0 && exponent < 0.0 && std::isfinite(exponent)) throw EvaluationError(Failure::RootOfZeroNegativeDegree);
    if (x < 0.0) return -double_power(-x, exponent);
    return double_power(x, exponent);
}

}  // namespace calc::math_lib
