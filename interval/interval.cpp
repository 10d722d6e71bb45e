/**
 * @file interval.cpp
 * @brief Outward rounding by Boost.Interval, transcendental bounds widened
 *        from the C library's, and the rules of enclosures.
 * @details Built with -frounding-math, so the compiler neither folds nor
 *          moves a floating-point operation across a change of rounding mode.
 */
#include "interval.hpp"

#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>

namespace calc::interval {
namespace {

namespace bi = boost::numeric::interval_lib;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

/** @brief Boost's checks, with the empty interval written as this library writes it. */
struct Checking : bi::checking_base<double> {
    static double empty_lower() { return kInf; }
    static double empty_upper() { return -kInf; }
};

// Arithmetic holds the rounding upward for a whole batch; the operations
// themselves neither save nor set it, and round downward as -(-x op y) upward.
using Boxed = boost::numeric::interval<double, bi::policies<bi::save_state_nothing<bi::rounded_arith_opp<double>>, Checking>>;

/**
 * @brief An interval from raw bounds, its invariants restored without losing a member.
 * @details A not-a-number bound (an infinity minus itself, say) becomes the
 *          infinity on its side, and an infinite bound on the wrong side the
 *          largest double, so a slip inside a computation widens, never narrows.
 */
Interval tidy(double lo, double hi) {
    if (lo > hi) return Interval::empty();
    return {std::isnan(lo) ? -kInf : std::min(lo, kMax), std::isnan(hi) ? kInf : std::max(hi, -kMax)};
}

Boxed box(const Interval& x) { return Boxed(x.lo, x.hi, true); }

Interval unbox(const Boxed& x) { return tidy(x.lower(), x.upper()); }

/**
 * @brief Round-to-nearest while the C library computes a transcendental function.
 * @details glibc bounds the error of exp, log and pow below one unit in the
 *          last place in this mode only; in the directed modes it promises nothing.
 */
class Nearest {
public:
    Nearest() { std::fesetround(FE_TONEAREST); }
    ~Nearest() { std::fesetround(FE_UPWARD); }
    Nearest(const Nearest&) = delete;
    Nearest& operator=(const Nearest&) = delete;
};

/** @brief A lower bound of the real value whose nearest-rounded result is r. */
double below(double r) {
    for (int i = 0; i < Arithmetic::kTranscendentalUlps; ++i) r = std::nextafter(r, -kInf);
    return r;
}

/** @brief An upper bound of the real value whose nearest-rounded result is r. */
double above(double r) {
    for (int i = 0; i < Arithmetic::kTranscendentalUlps; ++i) r = std::nextafter(r, kInf);
    return r;
}

bool is_whole(double v) { return std::isfinite(v) && std::floor(v) == v; }

/** @brief v where it is positive, else +0: a -0.0 would make pow's odd negative powers -inf. */
double positive_part(double v) { return v > 0 ? v : 0.0; }

/** @brief Largest exponent Boost's power by repeated multiplication takes. */
constexpr double kMaxMultipliedPower = std::numeric_limits<int>::max();

/**
 * @brief x**e for x in base (members >= 0; 0 standing for the limit from above) and e in e.
 * @details x**e = exp(e ln x) and e ln x is bilinear, so the extremes lie at the corners.
 */
Interval corner_powers(const Interval& base, const Interval& e) {
    std::array<double, 4> r{};
    std::size_t count = 0;
    {
        const Nearest nearest;
        for (double x : {base.lo, base.hi}) {
            for (double y : {e.lo, e.hi}) {
                r[count++] = std::pow(x, y);
                if (e.is_point()) break;
            }
            if (base.is_point()) break;
        }
    }
    const auto [least, most] = std::minmax_element(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(count));
    return tidy(std::max(below(*least), 0.0), above(*most));
}

/** @brief The value and definedness of a power over a part of the base's members. */
struct Part {
    Interval value;
    Defined defined;
    bool continuous;
};

constexpr Part kNoPart{Interval::empty(), Defined::Nowhere, false};

Part combine(const Part& x, const Part& y) {
    return {hull(x.value, y.value), x.defined == y.defined ? x.defined : Defined::Unproven, x.continuous && y.continuous};
}

/** @brief 0**e: 0 for positive e, 1 for e = 0 (where it jumps), a pole for negative e. */
Part zero_power(const Interval& e) {
    if (e.hi < 0) return kNoPart;
    Interval value = Interval::empty();
    if (e.hi > 0) value = Interval::point(0.0);
    if (e.contains(0.0)) value = hull(value, Interval::point(1.0));
    if (e.lo > 0 || e == Interval::point(0.0)) return {value, Defined::Everywhere, true};
    return {value, e.lo >= 0 ? Defined::Everywhere : Defined::Unproven, false};
}

/** @brief a**e for the negative members of a: a value at whole exponents only, its sign their parity. */
Part negative_power(const Interval& a, const Interval& e) {
    const double first = std::ceil(e.lo);
    const double last = std::floor(e.hi);
    if (first > last) return kNoPart;
    const Interval magnitude = corner_powers({positive_part(-a.hi), -a.lo}, {first, last});
    if (first != last) return {{-magnitude.hi, magnitude.hi}, Defined::Unproven, false};
    const bool odd = std::fmod(first, 2.0) != 0.0;
    const bool whole_exponent = e.is_point();
    return {odd ? -magnitude : magnitude, whole_exponent ? Defined::Everywhere : Defined::Unproven, whole_exponent};
}

}  // namespace

Interval hull(const Interval& a, const Interval& b) {
    if (a.is_empty()) return b;
    if (b.is_empty()) return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

Interval intersect(const Interval& a, const Interval& b) {
    const Interval both{std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
    return both.is_empty() ? Interval::empty() : both;
}

Interval floor(const Interval& x) {
    if (x.is_empty()) return Interval::empty();
    return {std::floor(x.lo), std::floor(x.hi)};
}

double midpoint(const Interval& x) {
    if (x.is_empty()) return std::numeric_limits<double>::quiet_NaN();
    if (!x.is_bounded()) return std::clamp(0.0, x.lo, x.hi);
    // Halving first keeps the sum finite; the clamp holds whatever the rounding mode.
    return std::clamp(x.lo / 2 + x.hi / 2, x.lo, x.hi);
}

Arithmetic::Arithmetic() : saved_mode_(std::fegetround()) { std::fesetround(FE_UPWARD); }

Arithmetic::~Arithmetic() { std::fesetround(saved_mode_); }

Interval Arithmetic::add(const Interval& a, const Interval& b) const { return unbox(box(a) + box(b)); }

Interval Arithmetic::sub(const Interval& a, const Interval& b) const { return unbox(box(a) - box(b)); }

Interval Arithmetic::mul(const Interval& a, const Interval& b) const { return unbox(box(a) * box(b)); }

Interval Arithmetic::div(const Interval& a, const Interval& b) const { return unbox(box(a) / box(b)); }

Interval Arithmetic::sqrt(const Interval& a) const { return unbox(boost::numeric::sqrt(box(a))); }

Interval Arithmetic::exp(const Interval& a) const {
    if (a.is_empty()) return a;
    double lo = 0.0;
    double hi = 0.0;
    {
        const Nearest nearest;
        lo = std::exp(a.lo);
        hi = std::exp(a.hi);
    }
    return tidy(std::max(below(lo), 0.0), above(hi));
}

Interval Arithmetic::log(const Interval& a) const {
    if (a.is_empty() || a.hi <= 0) return Interval::empty();
    double lo = -kInf;
    double hi = 0.0;
    {
        const Nearest nearest;
        if (a.lo > 0) lo = std::log(a.lo);
        hi = std::log(a.hi);
    }
    return tidy(below(lo), above(hi));
}

namespace {

/**
 * @brief a**e with where it is defined and continuous: the base's positive,
 *        zero and negative members each contribute their part.
 */
Part power(const Interval& a, const Interval& e) {
    if (a.is_empty() || e.is_empty()) return kNoPart;
    if (e.is_point() && is_whole(e.lo) && std::fabs(e.lo) <= kMaxMultipliedPower) {
        // Boost multiplies out whole powers with directed rounding: tighter than pow's widened bounds.
        const int n = static_cast<int>(e.lo);
        // Boost leaves 0**0 empty; the real power takes it as 1, like every x**0.
        if (n == 0) return {Interval::point(1.0), Defined::Everywhere, true};
        const Interval value = unbox(boost::numeric::pow(box(a), n));
        if (n >= 0 || !a.contains(0.0)) return {value, Defined::Everywhere, true};
        if (a == Interval::point(0.0)) return kNoPart;
        return {value, Defined::Unproven, false};
    }
    std::array<Part, 3> parts{kNoPart, kNoPart, kNoPart};
    std::size_t count = 0;
    if (a.hi > 0) parts[count++] = {corner_powers({positive_part(a.lo), a.hi}, e), Defined::Everywhere, true};
    if (a.contains(0.0)) parts[count++] = zero_power(e);
    if (a.lo < 0) parts[count++] = negative_power(a, e);
    Part all = parts[0];
    for (std::size_t i = 1; i < count; ++i) all = combine(all, parts[i]);
    return all;
}

/** @brief An enclosure from its parts, keeping its invariants: a value needs a definedness, continuity all of it. */
Enclosure make(const Interval& value, const Interval& slope, Defined defined, bool continuous) {
    if (defined == Defined::Nowhere || value.is_empty()) return Enclosure::nowhere();
    return {value, slope.is_empty() ? Interval::entire() : slope, defined, continuous && defined == Defined::Everywhere};
}

}  // namespace

Interval Arithmetic::pow(const Interval& a, const Interval& e) const { return power(a, e).value; }

Enclosure Arithmetic::negate(const Enclosure& a) const { return make(-a.value, -a.slope, a.defined, a.continuous); }

Enclosure Arithmetic::add(const Enclosure& a, const Enclosure& b) const {
    return make(add(a.value, b.value), add(a.slope, b.slope), std::max(a.defined, b.defined), a.continuous && b.continuous);
}

Enclosure Arithmetic::sub(const Enclosure& a, const Enclosure& b) const {
    return make(sub(a.value, b.value), sub(a.slope, b.slope), std::max(a.defined, b.defined), a.continuous && b.continuous);
}

Enclosure Arithmetic::mul(const Enclosure& a, const Enclosure& b) const {
    return make(mul(a.value, b.value), add(mul(a.slope, b.value), mul(a.value, b.slope)), std::max(a.defined, b.defined),
                a.continuous && b.continuous);
}

Enclosure Arithmetic::div(const Enclosure& a, const Enclosure& b) const {
    const Interval value = div(a.value, b.value);
    const Defined own = !b.value.contains(0.0)           ? Defined::Everywhere
                        : b.value == Interval::point(0.0) ? Defined::Nowhere
                                                          : Defined::Unproven;
    // (a/b)' = (a' - (a/b) b') / b, with the quotient's own enclosure.
    const Interval slope = div(sub(a.slope, mul(value, b.slope)), b.value);
    return make(value, slope, std::max({a.defined, b.defined, own}), a.continuous && b.continuous);
}

Enclosure Arithmetic::floor_div(const Enclosure& a, const Enclosure& b) const {
    const Enclosure quotient = div(a, b);
    const Interval value = floor(quotient.value);
    return make(value, Interval::point(0.0), quotient.defined, quotient.continuous && value.is_point());
}

Enclosure Arithmetic::pow(const Enclosure& a, const Enclosure& b) const {
    const Part part = power(a.value, b.value);
    Interval slope = Interval::entire();
    if (b.value.is_point() && b.slope == Interval::point(0.0)) {
        // A constant exponent c: c a^(c-1) a'. Over positive bases a^(c-1) is a^c / a, which
        // costs no second power (for a c that is not whole, c - 1 rounded outward takes four);
        // elsewhere c - 1 is rounded outward.
        const Interval c = b.value;
        const Interval lowered = a.value.lo > 0 && !part.value.is_empty() ? div(part.value, a.value)
                                                                          : pow(a.value, sub(c, Interval::point(1.0)));
        slope = mul(mul(c, lowered), a.slope);
    } else if (a.value.lo > 0) {
        // a^b (b' ln a + b a'/a); at a base of 0 or below the power has no such derivative.
        slope = mul(part.value, add(mul(b.slope, log(a.value)), mul(b.value, div(a.slope, a.value))));
    }
    return make(part.value, slope, std::max({a.defined, b.defined, part.defined}),
                a.continuous && b.continuous && part.continuous);
}

Enclosure Arithmetic::sqrt(const Enclosure& a) const {
    const Interval value = sqrt(a.value);
    const Defined own = a.value.lo >= 0 ? Defined::Everywhere : a.value.hi < 0 ? Defined::Nowhere : Defined::Unproven;
    const Interval slope = a.value.lo > 0 ? div(a.slope, mul(Interval::point(2.0), value)) : Interval::entire();
    return make(value, slope, std::max(a.defined, own), a.continuous);
}

Enclosure Arithmetic::centered(const Enclosure& over_x, const Interval& x, double mid, const Enclosure& at_mid) const {
    if (!over_x.continuous || !over_x.slope.is_bounded() || !x.is_bounded() || !x.contains(mid) ||
        at_mid.defined != Defined::Everywhere) {
        return over_x;
    }
    const Interval form = add(at_mid.value, mul(over_x.slope, sub(x, Interval::point(mid))));
    Enclosure out = over_x;
    out.value = intersect(over_x.value, form);
    return out;
}

}  // namespace calc::interval
