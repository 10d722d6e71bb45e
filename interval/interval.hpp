/**
 * @file interval.hpp
 * @brief Interval arithmetic with outward rounding, and enclosures of a
 *        function of one variable with its derivative over an interval.
 * @details An Interval holds every real its computation could have produced;
 *          an Enclosure says what a function takes over a whole interval of x:
 *          its values, its slope and whether it is defined and continuous
 *          there. Arithmetic does the rounding: while one is alive the thread
 *          rounds upward, and its operations are the only ones to use.
 *          The library knows nothing of the calculator.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

namespace calc::interval {

/**
 * @brief A closed interval of reals with double bounds.
 * @details Bounds are never not-a-number. An infinite bound means the interval
 *          is unbounded on that side; infinities themselves are no members, so
 *          a non-empty interval has lo <= hi, lo < +inf and hi > -inf. The
 *          empty interval is {+inf, -inf}.
 */
struct Interval {
    double lo = 0.0;  ///< the least member, or -inf when unbounded below
    double hi = 0.0;  ///< the greatest member, or +inf when unbounded above

    /** @brief The interval holding x alone. */
    static constexpr Interval point(double x) { return {x, x}; }
    /** @brief Every real number. */
    static constexpr Interval entire() { return {-kInf, kInf}; }
    /** @brief No number at all. */
    static constexpr Interval empty() { return {kInf, -kInf}; }

    /** @return whether no real lies in it */
    constexpr bool is_empty() const { return !(lo <= hi); }
    /** @return whether it holds exactly one number */
    constexpr bool is_point() const { return lo == hi; }
    /** @return whether both bounds are finite (false when empty) */
    constexpr bool is_bounded() const { return -kInf < lo && lo <= hi && hi < kInf; }
    /** @return whether x lies in it */
    constexpr bool contains(double x) const { return lo <= x && x <= hi; }

    /** @brief Same bounds; -0.0 equals 0.0. */
    friend constexpr bool operator==(const Interval&, const Interval&) = default;

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
};

/** @brief The negated interval; exact. */
constexpr Interval operator-(const Interval& x) { return x.is_empty() ? Interval::empty() : Interval{-x.hi, -x.lo}; }

/** @brief The smallest interval holding both. */
Interval hull(const Interval& a, const Interval& b);

/** @brief The numbers in both. */
Interval intersect(const Interval& a, const Interval& b);

/** @brief The floor of each member: [floor(lo), floor(hi)]; exact. */
Interval floor(const Interval& x);

/**
 * @brief A point of x near its middle, computed in any rounding mode.
 * @return a member of x; 0 clamped into x when x is unbounded; not-a-number when x is empty
 */
double midpoint(const Interval& x);

/**
 * @brief Whether a function has a value over an interval of x; ordered, so the
 *        definedness of a combination is the largest of its parts'.
 */
enum class Defined : std::uint8_t {
    Everywhere,  ///< proven: the function has a value at every x of the interval
    Unproven,    ///< neither proven: it may lack a value at some x, or at every x
    Nowhere,     ///< proven: it has a value at no x of the interval
};

/**
 * @brief What a function f takes over an interval X of x.
 * @details
 *  - value holds f(x) for every real x in X where f is defined, f being the
 *    exact real function (its constants taken as the doubles they are); empty
 *    when, and only when, defined is Nowhere.
 *  - slope holds f'(x) at every x in X where every step of f is differentiable
 *    (the chain rule's derivative); entire when nothing better is known. It
 *    says nothing across a jump: use it for monotony only when continuous.
 *  - defined says whether f is proven to have a value at every, or at no, x of X.
 *  - continuous is true only when f is proven defined and continuous on all
 *    of X (as a function on X: a root is continuous on [0, 1]).
 */
struct Enclosure {
    Interval value;                          ///< holds every value of f over X
    Interval slope;                          ///< holds every derivative of f over X
    Defined defined = Defined::Everywhere;   ///< whether f has a value over X
    bool continuous = true;                  ///< proven defined and continuous on all of X

    /** @brief The variable itself over x: slope 1; defined nowhere when x is empty. */
    static constexpr Enclosure variable(const Interval& x) {
        if (x.is_empty() || x.lo > kMax || x.hi < -kMax) return nowhere();  // no real in [inf, inf]
        return {x, Interval::point(1.0), Defined::Everywhere, true};
    }
    /** @brief A constant: slope 0; defined nowhere when c is not a finite number. */
    static constexpr Enclosure constant(double c) {
        if (!is_finite(c)) return nowhere();
        return {Interval::point(c), Interval::point(0.0), Defined::Everywhere, true};
    }
    /** @brief A function with no value anywhere in the interval. */
    static constexpr Enclosure nowhere() { return {Interval::empty(), Interval::empty(), Defined::Nowhere, false}; }

private:
    static constexpr double kMax = std::numeric_limits<double>::max();
    static constexpr bool is_finite(double v) { return -kMax <= v && v <= kMax; }
};

/**
 * @brief Enclosures of a function over many intervals at once.
 * @details Writes into out[i] the enclosure over xs[i] (the spans have the same length).
 */
using EnclosureFunction = std::function<void(std::span<const Interval> xs, std::span<Enclosure> out)>;

/**
 * @brief Outward-rounded interval arithmetic, and the rules of enclosures.
 * @details Construction sets the thread's rounding upward and destruction
 *          restores the mode it found, so one object serves a whole batch.
 *          While it lives the calling code must not compute with doubles
 *          itself: its sums and products would round upward too.
 *          Every result holds every real result of its operands' members;
 *          a bound that overflows becomes an infinity. Transcendental bounds
 *          are computed by the C library in round-to-nearest and widened by
 *          kTranscendentalUlps.
 */
class Arithmetic {
public:
    Arithmetic();
    ~Arithmetic();
    Arithmetic(const Arithmetic&) = delete;
    Arithmetic& operator=(const Arithmetic&) = delete;

    /** @brief How far a transcendental bound is moved outward, in units in the last place. */
    static constexpr int kTranscendentalUlps = 2;

    /** @brief a + b. */
    Interval add(const Interval& a, const Interval& b) const;
    /** @brief a - b. */
    Interval sub(const Interval& a, const Interval& b) const;
    /** @brief a × b. */
    Interval mul(const Interval& a, const Interval& b) const;
    /** @brief a / b over the members of b other than 0; entire when 0 lies inside b, empty for b = [0, 0]. */
    Interval div(const Interval& a, const Interval& b) const;
    /** @brief The square roots of the members of a that are not negative. */
    Interval sqrt(const Interval& a) const;
    /** @brief e raised to each member. */
    Interval exp(const Interval& a) const;
    /** @brief The natural logarithm of the positive members. */
    Interval log(const Interval& a) const;
    /**
     * @brief a raised to e, as the real-valued power: a negative base takes only
     *        whole exponents, 0 no negative one.
     * @return the hull of a**e over every pair of members where it is defined
     */
    Interval pow(const Interval& a, const Interval& e) const;

    /** @brief -a. */
    Enclosure negate(const Enclosure& a) const;
    /** @brief a + b. */
    Enclosure add(const Enclosure& a, const Enclosure& b) const;
    /** @brief a - b. */
    Enclosure sub(const Enclosure& a, const Enclosure& b) const;
    /** @brief a × b. */
    Enclosure mul(const Enclosure& a, const Enclosure& b) const;
    /** @brief a / b; undefined where b is 0 (a pole). */
    Enclosure div(const Enclosure& a, const Enclosure& b) const;
    /** @brief floor(a / b): a step wherever the quotient passes an integer; slope 0. */
    Enclosure floor_div(const Enclosure& a, const Enclosure& b) const;
    /** @brief a ** b, the real-valued power (see pow of intervals); 0 to a negative power is a pole. */
    Enclosure pow(const Enclosure& a, const Enclosure& b) const;
    /** @brief The square root; undefined below 0, slope unbounded at 0. */
    Enclosure sqrt(const Enclosure& a) const;

    /**
     * @brief Tightens f's enclosure over x by the mean value form f(m) + slope × (x - m).
     * @details Natural interval evaluation grows with x's width times the number
     *          of times x occurs; the mean value form's excess shrinks with the
     *          square of the width, so on narrow intervals it is the tight one.
     *          Used only where f is continuous with a bounded slope on x.
     * @param over_x f's enclosure over x
     * @param x the interval
     * @param mid a member of x
     * @param at_mid f's enclosure over [mid, mid]
     * @return over_x with its value intersected with the mean value form
     */
    Enclosure centered(const Enclosure& over_x, const Interval& x, double mid, const Enclosure& at_mid) const;

private:
    int saved_mode_;
};

}  // namespace calc::interval
