/**
 * @file test_interval.cpp
 * @brief The interval library against exact results in MPFR: every operation
 *        holds every exact result of its operands' members, the basic ones
 *        are as tight as doubles allow, and the power knows its domain.
 */
#include "exact_real.hpp"
#include "interval.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace calc::interval {
namespace {

using test::holds;
using test::Real;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

/** @brief Operands: ordinary, zeros of both signs, the ends of the doubles, subnormals, unbounded. */
const std::vector<Interval> kOperands = {
    {1, 1},      {0.1, 0.3},     {-0.7, 0.2},   {-3, -2},         {0, 0},         {-0.0, -0.0},
    {-0.0, 5},   {-5, 0},        {kMax, kMax},  {-kMax, kMax},    {1e300, 1e301}, {kTiny, kTiny},
    {1e-310, 3e-308}, {-1e-300, 1e-300}, {-kInf, -1}, {2, kInf}, {0, kInf},       Interval::entire(),
};

/** @brief Members of x to check at: its finite bounds, their neighbours inside, zeros, landmarks. */
std::vector<double> members(const Interval& x) {
    std::vector<double> out;
    for (double c : {x.lo, x.hi, std::nextafter(x.lo, kInf), std::nextafter(x.hi, -kInf), midpoint(x), 0.0, -0.0, 1.0,
                     -1.0, 1e-310, -1e-310, 1e300, -1e300, kMax, -kMax}) {
        if (std::isfinite(c) && x.contains(c)) out.push_back(c);
    }
    return out;
}

/** @brief The invariants every result keeps: no not-a-number, infinities only as open ends. */
void expect_well_formed(const Interval& r, const std::string& what) {
    EXPECT_FALSE(std::isnan(r.lo) || std::isnan(r.hi)) << what;
    EXPECT_TRUE(r.is_empty() || (r.lo < kInf && r.hi > -kInf)) << what << " " << r;
}

using BinaryInterval = Interval (*)(const Arithmetic&, const Interval&, const Interval&);
using ExactBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

struct BinaryCase {
    const char* name;
    BinaryInterval op;
    ExactBinary exact;
};

const BinaryCase kBinary[] = {
    {"+", [](const Arithmetic& m, const Interval& a, const Interval& b) { return m.add(a, b); }, mpfr_add},
    {"-", [](const Arithmetic& m, const Interval& a, const Interval& b) { return m.sub(a, b); }, mpfr_sub},
    {"*", [](const Arithmetic& m, const Interval& a, const Interval& b) { return m.mul(a, b); }, mpfr_mul},
    {"/", [](const Arithmetic& m, const Interval& a, const Interval& b) { return m.div(a, b); }, mpfr_div},
};

/** @brief The exact result of x op y, rounded downward and upward at 2200 bits. */
std::pair<Real, Real> exact(ExactBinary op, double x, double y) {
    std::pair<Real, Real> r;
    op(r.first.get(), Real(x).get(), Real(y).get(), MPFR_RNDD);
    op(r.second.get(), Real(x).get(), Real(y).get(), MPFR_RNDU);
    return r;
}

TEST(IntervalArithmetic, BasicOperationsHoldEveryExactResultAndAreTight) {
    for (const BinaryCase& c : kBinary) {
        const bool division = std::string(c.name) == "/";
        for (const Interval& a : kOperands) {
            for (const Interval& b : kOperands) {
                Interval r;
                {
                    const Arithmetic m;
                    r = c.op(m, a, b);
                }
                std::ostringstream what;
                what << a << " " << c.name << " " << b << " = " << r;
                expect_well_formed(r, what.str());
                for (double x : members(a)) {
                    for (double y : members(b)) {
                        if (division && y == 0) continue;
                        const auto [down, up] = exact(c.exact, x, y);
                        EXPECT_TRUE(holds(r, down) && holds(r, up)) << what.str() << " at " << x << ", " << y;
                    }
                }
                if (!a.is_bounded() || !b.is_bounded() || (division && b.contains(0))) continue;
                // Bounded operands: the bounds are the corners' results rounded outward, no wider.
                double lo = kInf;
                double hi = -kInf;
                for (double x : {a.lo, a.hi}) {
                    for (double y : {b.lo, b.hi}) {
                        const auto [down, up] = exact(c.exact, x, y);
                        lo = std::min(lo, down.down());
                        hi = std::max(hi, up.up());
                    }
                }
                EXPECT_EQ(r, (Interval{lo, hi})) << what.str();
            }
        }
    }
    EXPECT_EQ(Arithmetic().div(Interval{1, 2}, Interval::point(0)), Interval::empty());
}

using UnaryInterval = Interval (*)(const Arithmetic&, const Interval&);
using ExactUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct UnaryCase {
    const char* name;
    UnaryInterval op;
    ExactUnary exact;
    double least;          ///< the members below this have no result
    bool least_included;   ///< whether least itself has one
    int slack_ulps;        ///< how far beyond the outward-rounded exact bound a result may reach
};

const UnaryCase kUnary[] = {
    {"sqrt", [](const Arithmetic& m, const Interval& a) { return m.sqrt(a); }, mpfr_sqrt, 0.0, true, 0},
    {"exp", [](const Arithmetic& m, const Interval& a) { return m.exp(a); }, mpfr_exp, -kInf, true,
     Arithmetic::kTranscendentalUlps + 1},
    {"log", [](const Arithmetic& m, const Interval& a) { return m.log(a); }, mpfr_log, 0.0, false,
     Arithmetic::kTranscendentalUlps + 1},
};

double step(double x, double toward, int steps) {
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, toward);
    return x;
}

TEST(IntervalArithmetic, RootExpAndLogHoldEveryExactResultWithinTheirSlack) {
    std::vector<Interval> operands = kOperands;
    operands.insert(operands.end(), {{0.5, 2}, {-700, 700}, {-746, -744}, {709, 710}, {1, 1}, {2, 2}, {1e-320, 3}});
    for (const UnaryCase& c : kUnary) {
        for (const Interval& a : operands) {
            Interval r;
            {
                const Arithmetic m;
                r = c.op(m, a);
            }
            std::ostringstream what;
            what << c.name << a << " = " << r;
            expect_well_formed(r, what.str());
            const auto in_domain = [&](double x) { return x > c.least || (c.least_included && x == c.least); };
            bool any = false;
            for (double x : members(a)) {
                if (!in_domain(x)) continue;
                any = true;
                Real down;
                Real up;
                c.exact(down.get(), Real(x).get(), MPFR_RNDD);
                c.exact(up.get(), Real(x).get(), MPFR_RNDU);
                EXPECT_TRUE(holds(r, down) && holds(r, up)) << what.str() << " at " << x;
            }
            EXPECT_EQ(r.is_empty(), !any && !(a.hi > c.least)) << what.str();
            // Not wider than the slack: each bound near its exact extreme.
            if (!a.is_bounded() || !in_domain(a.lo) || r.is_empty()) continue;
            Real at_lo;
            Real at_hi;
            c.exact(at_lo.get(), Real(a.lo).get(), MPFR_RNDD);
            c.exact(at_hi.get(), Real(a.hi).get(), MPFR_RNDU);
            EXPECT_GE(r.lo, step(at_lo.down(), -kInf, c.slack_ulps)) << what.str();
            EXPECT_LE(r.hi, step(at_hi.up(), kInf, c.slack_ulps)) << what.str();
        }
    }
}

/** @brief x**y as the real-valued power; nothing where it is undefined. */
std::optional<Real> exact_pow(double x, double y) {
    Real r;
    if (x == 0) {
        if (y < 0) return std::nullopt;
        mpfr_set_d(r.get(), y == 0 ? 1.0 : 0.0, MPFR_RNDN);
        return r;
    }
    if (x < 0 && std::floor(y) != y) return std::nullopt;
    mpfr_pow(r.get(), Real(x).get(), Real(y).get(), MPFR_RNDN);
    return r;
}

TEST(IntervalArithmetic, PowerHoldsEveryDefinedExactPower) {
    const std::vector<Interval> bases = {{2, 3},     {0.5, 2},  {0, 1},    {0, 0},      {-2, -1}, {-1, 1},
                                         {-8, -8},   {-0.5, 4}, {1, 1},    {0, kInf},   {-kInf, -2}, {1e-300, 1e300},
                                         {0.9, 1.1}, {-3, 0}};
    const std::vector<Interval> exponents = {{2, 2},   {3, 3},       {-1, -1},  {-2, -2},   {0, 0},    {0.5, 0.5},
                                             {-0.5, -0.5}, {1.0 / 3, 1.0 / 3}, {2.5, 3.5}, {2.2, 2.8}, {-1, 1},
                                             {0, 1},   {-kInf, kInf}, {1e20, 1e20}, {1099511627777.0, 1099511627777.0},
                                             {-3, -1}, {100, 300}};
    for (const Interval& a : bases) {
        for (const Interval& e : exponents) {
            Interval r;
            {
                const Arithmetic m;
                r = m.pow(a, e);
            }
            std::ostringstream what;
            what << a << " ** " << e << " = " << r;
            expect_well_formed(r, what.str());
            for (double x : members(a)) {
                for (double y : members(e)) {
                    const auto exact = exact_pow(x, y);
                    EXPECT_TRUE(!exact || holds(r, *exact)) << what.str() << " at " << x << ", " << y;
                }
            }
        }
    }
}

/** @brief A power's operands and what it must say of where it is defined. */
struct DomainCase {
    Interval base;
    Interval exponent;
    bool exponent_varies;  ///< the exponent depends on x (slope 1), or is a constant
    Defined defined;
    bool continuous;
};

TEST(IntervalArithmetic, PowerKnowsItsDomain) {
    const double third = 1.0 / 3;
    const std::vector<DomainCase> cases = {
        {{1, 2}, {third, third}, false, Defined::Everywhere, true},
        {{0, 1}, {0.5, 0.5}, false, Defined::Everywhere, true},    // a root is continuous up to its edge
        {{-1, 1}, {third, third}, false, Defined::Unproven, false},
        {{-2, -1}, {third, third}, false, Defined::Nowhere, false},
        {{0, 1}, {-0.5, -0.5}, false, Defined::Unproven, false},   // a pole at 0
        {{0, 0}, {-1, -1}, false, Defined::Nowhere, false},
        {{-1, 1}, {-1, -1}, false, Defined::Unproven, false},
        {{-2, -1}, {-1, -1}, false, Defined::Everywhere, true},
        {{-1, 1}, {3, 3}, false, Defined::Everywhere, true},
        {{0, 0}, {0, 0}, false, Defined::Everywhere, true},         // 0**0 is 1
        {{-2, -1}, {1e20, 1e20}, false, Defined::Everywhere, true}, // whole, beyond an int
        {{-2, -1}, {2.5, 3.5}, true, Defined::Unproven, false},     // only where the exponent is 3
        {{-2, -1}, {2.2, 2.8}, true, Defined::Nowhere, false},
        {{0, 0}, {0, 1}, true, Defined::Everywhere, false},         // 1 at 0, then 0
        {{0, 0}, {-1, 1}, true, Defined::Unproven, false},
        {{0, 2}, {1, 2}, true, Defined::Everywhere, true},
        {{2, 3}, {-kInf, kInf}, true, Defined::Everywhere, true},
    };
    for (const DomainCase& c : cases) {
        const Enclosure base{c.base, Interval::point(1), Defined::Everywhere, true};
        const Enclosure exponent{c.exponent, Interval::point(c.exponent_varies ? 1.0 : 0.0), Defined::Everywhere, true};
        const Enclosure r = Arithmetic().pow(base, exponent);
        EXPECT_EQ(r.defined, c.defined) << c.base << " ** " << c.exponent;
        EXPECT_EQ(r.continuous, c.continuous) << c.base << " ** " << c.exponent;
        EXPECT_EQ(r.value.is_empty(), c.defined == Defined::Nowhere) << c.base << " ** " << c.exponent;
    }
}

TEST(IntervalArithmetic, DefinednessAndContinuityCombine) {
    const Arithmetic m;
    const Enclosure x = Enclosure::variable({-1, 2});
    const Enclosure pole = m.div(Enclosure::constant(1), x);
    EXPECT_EQ(pole.defined, Defined::Unproven);
    EXPECT_FALSE(pole.continuous);
    EXPECT_EQ(pole.value, Interval::entire());
    // A part defined nowhere leaves the whole so, whatever the rest.
    const Enclosure root = m.sqrt(m.sub(Enclosure::constant(-3), x));
    EXPECT_EQ(root.defined, Defined::Nowhere);
    EXPECT_EQ(m.add(pole, root).defined, Defined::Nowhere);
    EXPECT_TRUE(m.add(pole, root).value.is_empty());
    // The slope of a root is unbounded at 0.
    EXPECT_EQ(m.sqrt(Enclosure::variable({0, 1})).slope, Interval::entire());
    EXPECT_TRUE(m.sqrt(Enclosure::variable({0, 1})).continuous);
    // A product with a constant 0 has slope 0, even beside an unbounded factor.
    EXPECT_EQ(m.mul(Enclosure::constant(0), pole).slope, Interval::point(0));
    EXPECT_EQ(Enclosure::constant(std::numeric_limits<double>::quiet_NaN()).defined, Defined::Nowhere);
    EXPECT_EQ(Enclosure::constant(kInf).defined, Defined::Nowhere);
    EXPECT_EQ(Enclosure::variable(Interval::empty()).defined, Defined::Nowhere);
    EXPECT_EQ(Enclosure::variable({kInf, kInf}).defined, Defined::Nowhere);
    EXPECT_EQ(Enclosure::variable(Interval::entire()).defined, Defined::Everywhere);
}

TEST(IntervalArithmetic, TheRoundingModeIsRestoredAfterEveryScope) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    {
        const Arithmetic outer;
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
        {
            const Arithmetic inner;
            // A transcendental bound goes through round-to-nearest and comes back.
            (void)inner.exp({1, 2});
            EXPECT_EQ(std::fegetround(), FE_UPWARD);
        }
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
}  // namespace calc::interval
