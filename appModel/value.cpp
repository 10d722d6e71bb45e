/**
 * @file value.cpp
 * @brief Conversions of the evaluation's value kinds.
 */
#include "value.hpp"

#include <cmath>

namespace calc {

double as_double(const Value& v) {
    if (v.is_empty()) throw EvaluationError(Failure::MissingOperand);
    if (const double* d = v.number()) return *d;
    if (const BigInt* i = v.integer()) return integer_to_double(*i);
    const std::string& t = *v.text();
    if (!is_decimal_text(t)) throw EvaluationError(Failure::NotANumber, {.text = t});
    return nearest_double(t);
}

BigInt as_integer(const Value& v, OperandOf of) {
    if (v.is_empty()) throw EvaluationError(Failure::MissingOperand, {.op = std::string(of.op), .side = of.side});
    if (const BigInt* i = v.integer()) return *i;
    if (const std::string* t = v.text()) return parse_integer(*t, of);
    const double d = *v.number();
    if (!std::isfinite(d) || std::trunc(d) != d) {
        const Failure kind = std::isnan(d) ? Failure::UndefinedValue
                           : std::isinf(d) ? Failure::InfiniteValue
                                           : Failure::NotWhole;
        throw EvaluationError(kind, {.text = double_text(d), .op = std::string(of.op), .side = of.side});
    }
    return BigInt(d);  // exact: a finite whole double is an integer
}

std::string as_text(const Value& v) {
    if (v.is_empty()) return kEmptyValueText;
    if (const std::string* t = v.text()) return *t;
    if (const BigInt* i = v.integer()) return integer_text(*i);
    return double_text(*v.number());
}

bool is_zero(const Value& v) {
    // A BigInt is tested directly: one beyond the double range is still not zero.
    if (const BigInt* i = v.integer()) return sgn(*i) == 0;
    return as_double(v) == 0.0;
}

}  // namespace calc
