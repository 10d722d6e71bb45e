/**
 * @file plot_points.cpp
 * @brief Finding and refining zeros, minima, maxima and the y-intercept of a view.
 */
#include "plot_points.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <span>

namespace calc::plot {

namespace {

/// Golden section steps at most; from a bracket of two samples this is far
/// below a double's precision of x, and the edge search takes over from there.
constexpr int kGoldenSteps = 80;
/// The golden section stops once its bracket is this share of x wide: f is
/// flat to its rounding there, and the edge search centres what is left.
constexpr long double kGoldenShare = 0x1p-26L;
/// The golden section's share of the larger part of the bracket.
constexpr long double kGolden = 0.38196601125010515L;
/// Equal neighbouring values allowed at the top of a turn (samples placed
/// symmetrically about an extremum give two); more is a constant stretch.
constexpr std::size_t kFlatTop = 1;
/// Neighbouring doubles on each side of a turn whose values show f's rounding there.
constexpr int kRoundingNeighbours = 2;

/**
 * @brief The doubles in order as integers: neighbouring doubles have
 *        neighbouring keys, so halving the keys halves the doubles left.
 * @param x A finite double.
 * @return Its key (0 for both zeros).
 */
std::int64_t key_of(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

double from_key(std::int64_t key) {
    return key < 0 ? -std::bit_cast<double>(-key) : std::bit_cast<double>(key);
}

/**
 * @brief The double halfway between two in count of doubles, not in value:
 *        a bisection by it ends within 64 steps even across many magnitudes.
 * @param a One end.
 * @param b The other.
 * @return A double between them, or one of the ends when none lies between.
 */
double between(double a, double b) { return from_key(std::midpoint(key_of(a), key_of(b))); }

int sign(double v) { return (v > 0) - (v < 0); }

/**
 * @brief One search, advanced by one batch of values per level.
 * @details A zero bisects [a, b] on the sign. A turn minimises g = sense × f:
 *          golden section on lo < mid < hi, then both edges of the doubles
 *          where g is at its best value at once, then one value at their middle.
 */
struct Search {
    enum class Stage { Intercept, Zero, Golden, Edges, Final, Done };

    Stage stage = Stage::Done;
    PointOfInterest point{};  ///< The result, once done with a kind.
    // Zero: f(a) and f(b) of opposite signs.
    double a = 0, fa = 0, b = 0, fb = 0;
    // Turn.
    double sense = 1;                       ///< +1 for a minimum, -1 for a maximum.
    double lo = 0, mid = 0, hi = 0;         ///< The golden bracket; g(mid) below both ends.
    double glo = 0, gmid = 0, ghi = 0;      ///< g there.
    double lo0 = 0, hi0 = 0;                ///< The bracket between the samples.
    int steps = 0;                          ///< Golden steps taken.
    double left_out = 0, left_in = 0;       ///< g(left_out) > gmid, g(left_in) at gmid.
    double right_in = 0, right_out = 0;     ///< g(right_in) at gmid, g(right_out) > gmid.
    std::array<double, 1 + 2 * kRoundingNeighbours> probe{};  ///< The x values asked for in this level.
    int probes = 0;                         ///< How many.

    /** @brief Chooses this level's probes (none when done). */
    void ask() {
        probes = 0;
        switch (stage) {
        case Stage::Intercept:
            probe[probes++] = 0.0;
            break;
        case Stage::Zero:
            if (const double m = between(a, b); m != a && m != b) {
                probe[probes++] = m;
            } else {
                finish_zero();
            }
            break;
        case Stage::Golden:
            if (const auto p = golden_probe()) {
                probe[probes++] = *p;
                break;
            }
            start_edges();
            [[fallthrough]];
        case Stage::Edges:
            if (const double m = between(left_out, left_in); m != left_out && m != left_in) probe[probes++] = m;
            if (const double m = between(right_in, right_out); m != right_in && m != right_out) probe[probes++] = m;
            if (probes == 0) {
                stage = Stage::Final;
                const double x = middle();
                probe[probes++] = x;
                for (double below = x, above = x; probes < static_cast<int>(probe.size());) {
                    below = std::nextafter(below, -DBL_MAX), above = std::nextafter(above, DBL_MAX);
                    probe[static_cast<std::size_t>(probes++)] = below;
                    probe[static_cast<std::size_t>(probes++)] = above;
                }
            }
            break;
        case Stage::Final:
        case Stage::Done:
            break;
        }
    }

    /** @brief Takes the values at this level's probes. @param values f at each probe. */
    void take(const double* values) {
        switch (stage) {
        case Stage::Intercept:
            if (std::isfinite(values[0])) {
                point = {0.0, values[0], 0};
                point.add(PointKind::YIntercept);
            }
            stage = Stage::Done;
            break;
        case Stage::Zero:
            take_zero(probe[0], values[0]);
            break;
        case Stage::Golden:
            take_golden(probe[0], g(values[0]));
            break;
        case Stage::Edges:
            for (int k = 0; k < probes; ++k) take_edge(probe[static_cast<std::size_t>(k)], g(values[k]));
            break;
        case Stage::Final:
            finish_turn(probe[0], values);
            break;
        case Stage::Done:
            break;
        }
    }

private:
    [[nodiscard]] double g(double fx) const {
        // A hole inside a turn's bracket counts as worse than anything.
        return std::isfinite(fx) ? sense * fx : std::numeric_limits<double>::infinity();
    }

    void take_zero(double m, double fm) {
        if (!std::isfinite(fm)) {
            stage = Stage::Done;  // a hole between the signs: no zero to report
        } else if (fm == 0) {
            a = b = m, fa = fb = 0;
            finish_zero();
        } else if (sign(fm) == sign(fa)) {
            a = m, fa = fm;
        } else {
            b = m, fb = fm;
        }
    }

    void finish_zero() {
        point = std::fabs(fa) <= std::fabs(fb) ? PointOfInterest{a, fa, 0} : PointOfInterest{b, fb, 0};
        point.add(PointKind::Zero);
        stage = Stage::Done;
    }

    /** @return The next golden section probe, or none when the bracket is spent. */
    [[nodiscard]] std::optional<double> golden_probe() const {
        const long double left = static_cast<long double>(mid) - lo;
        const long double right = static_cast<long double>(hi) - mid;
        const long double size = std::max(std::fabs(static_cast<long double>(lo)), std::fabs(static_cast<long double>(hi)));
        if (steps >= kGoldenSteps || (glo == gmid && ghi == gmid) || left + right <= kGoldenShare * size) {
            return std::nullopt;
        }
        const double far = right > left ? hi : lo;
        auto p = static_cast<double>(mid + kGolden * (right > left ? right : -left));
        if (p == mid || p == far) p = between(mid, far);
        if (p == mid || p == far) return std::nullopt;
        return p;
    }

    void take_golden(double p, double gp) {
        ++steps;
        if (gp < gmid) {
            (p > mid ? lo : hi) = mid;
            (p > mid ? glo : ghi) = gmid;
            mid = p, gmid = gp;
        } else {
            (p > mid ? hi : lo) = p;
            (p > mid ? ghi : glo) = gp;
        }
    }

    void start_edges() {
        stage = Stage::Edges;
        // Where the golden bracket's end is already worse, the edge lies inside it.
        left_out = glo > gmid ? lo : lo0, left_in = mid;
        right_in = mid, right_out = ghi > gmid ? hi : hi0;
    }

    void take_edge(double m, double gm) {
        if (m < mid) {
            (gm <= gmid ? left_in : left_out) = m;
        } else {
            (gm <= gmid ? right_in : right_out) = m;
        }
    }

    /** @return The middle of the doubles where g is at its best; 0 when it is one of them. */
    [[nodiscard]] double middle() const {
        if (left_in <= 0 && right_in >= 0) return 0.0;
        return static_cast<double>(static_cast<long double>(left_in) / 2 + static_cast<long double>(right_in) / 2);
    }

    /**
     * @brief Records the turn and whether it touches zero.
     * @details Its value is 0 within f's rounding when it is no further from
     *          0 than the values at the neighbouring doubles spread: X^2-6*X+9
     *          at 3 jitters by 1.8e-15 about 0, (X-3)^2+1e-20 keeps its 1e-20.
     * @param x The turn.
     * @param values f at x, then at its neighbouring doubles.
     */
    void finish_turn(double x, const double* values) {
        stage = Stage::Done;
        const double fx = values[0];
        if (!std::isfinite(fx)) return;
        point = {x, fx, 0};
        point.add(sense > 0 ? PointKind::Minimum : PointKind::Maximum);
        double low = fx, high = fx;
        for (int k = 1; k < probes; ++k) {
            if (std::isfinite(values[k])) low = std::min(low, values[k]), high = std::max(high, values[k]);
        }
        if (std::fabs(fx) <= high - low) point.add(PointKind::Zero);
    }
};

Search zero_search(double a, double fa, double b, double fb) {
    Search s;
    s.stage = Search::Stage::Zero;
    s.a = a, s.fa = fa, s.b = b, s.fb = fb;
    return s;
}

Search exact_zero(double x) {
    Search s;
    s.point = {x, 0.0, 0};
    s.point.add(PointKind::Zero);
    return s;
}

Search turn_search(double lo, double flo, double mid, double fmid, double hi, double fhi, int sense) {
    Search s;
    s.stage = Search::Stage::Golden;
    s.sense = sense;
    s.lo = s.lo0 = lo, s.mid = mid, s.hi = s.hi0 = hi;
    s.glo = sense * flo, s.gmid = sense * fmid, s.ghi = sense * fhi;
    return s;
}

/**
 * @brief The searches of one continuous stretch of the curve.
 * @param xs Its abscissas, ascending.
 * @param ys Its ordinates, all finite.
 * @param into Where the searches go.
 * @return False as soon as there are more than kMaxPoints searches.
 */
bool scan_stretch(std::span<const double> xs, std::span<const double> ys, std::vector<Search>& into) {
    int direction = 0;
    std::size_t flat = 0;
    for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
        if (into.size() > kMaxPoints) return false;
        const double y0 = ys[j], y1 = ys[j + 1];
        if (sign(y0) * sign(y1) < 0) into.push_back(zero_search(xs[j], y0, xs[j + 1], y1));
        if (y1 == 0 && j + 2 < xs.size() && sign(y0) * sign(ys[j + 2]) < 0) into.push_back(exact_zero(xs[j + 1]));
        const int d = sign(y1 - y0);
        if (d == 0) {
            ++flat;
            continue;
        }
        if (direction != 0 && d != direction && flat <= kFlatTop) {
            const std::size_t before = j - flat - 1;
            into.push_back(turn_search(xs[before], ys[before], xs[j], y0, xs[j + 1], y1, direction > 0 ? -1 : 1));
        }
        direction = d;
        flat = 0;
    }
    return into.size() <= kMaxPoints;
}

} // namespace

std::string point_name(const PointOfInterest& point) {
    std::string name;
    for (std::size_t k = 0; k < kPointNames.size(); ++k) {
        if (!point.is(static_cast<PointKind>(k))) continue;
        if (!name.empty()) name += ", ";
        name += kPointNames[k];
    }
    return name;
}

std::vector<PointOfInterest> find_points(const PlotFunction& f, const Curve& curve, const Range& x) {
    std::vector<Search> searches;
    if (x.lo <= 0 && x.hi >= 0) {
        Search intercept;
        intercept.stage = Search::Stage::Intercept;
        searches.push_back(intercept);
    }
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && std::isfinite(curve.ys[end])) ++end;
        const auto len = end - start;
        if (!scan_stretch(std::span(curve.xs).subspan(start, len), std::span(curve.ys).subspan(start, len), searches)) {
            return {};
        }
        start = end + 1;
    }

    std::vector<double> xs;
    std::vector<double> ys;
    for (int level = 0; level < kMaxPointLevels; ++level) {
        xs.clear();
        for (Search& s : searches) {
            s.ask();
            xs.insert(xs.end(), s.probe.begin(), s.probe.begin() + s.probes);
        }
        if (xs.empty()) break;
        ys.assign(xs.size(), std::numeric_limits<double>::quiet_NaN());
        f(std::span<const double>(xs), std::span<double>(ys));
        const double* value = ys.data();
        for (Search& s : searches) {
            s.take(value);
            value += s.probes;
        }
    }

    std::vector<PointOfInterest> points;
    for (const Search& s : searches) {
        if (s.point.kinds != 0) points.push_back(s.point);
    }
    std::sort(points.begin(), points.end(), [](const auto& p, const auto& q) { return p.x < q.x; });
    // The y-intercept of X^3 is its zero, that of X^2 its zero and minimum: one point each.
    std::vector<PointOfInterest> merged;
    for (const PointOfInterest& p : points) {
        if (!merged.empty() && merged.back().x == p.x) {
            merged.back().kinds |= p.kinds;
        } else {
            merged.push_back(p);
        }
    }
    return merged;
}

} // namespace calc::plot
