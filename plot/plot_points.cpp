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
#include <span>

namespace calc::plot {

namespace {

/// Each level cuts a bracket into this many parts: the batch call's fixed cost
/// is paid once for several probes, and a search ends in a few levels.
constexpr int kSplit = 8;
/// Levels of the turn's narrowing at most; each keeps at most a quarter of the
/// bracket, far below a double's precision of x, and the edge search takes over.
constexpr int kNarrowLevels = 40;
/// The narrowing stops once its bracket is this share of x wide: f is flat to
/// its rounding there, and the edge search centres what is left.
constexpr long double kNarrowShare = 0x1p-26L;
/// A secant estimate of a zero is checked this share of the bracket either side.
constexpr long double kSecantSlack = 1.0L / 4096;
/// Equal neighbouring values allowed at the top of a turn (samples placed
/// symmetrically about an extremum give two); more is a constant stretch.
constexpr std::size_t kFlatTop = 1;
/// Neighbouring doubles on each side of a turn whose values show f's rounding there.
constexpr int kRoundingNeighbours = 2;
/// Probes of one search in one level at most: the two edges of a turn at once.
constexpr std::size_t kMaxProbes = 2 * kSplit;
static_assert(kMaxProbes >= 1 + 2 * kRoundingNeighbours && kMaxProbes >= kSplit - 1 + 3);

/**
 * @brief The doubles in order as integers: neighbouring doubles have
 *        neighbouring keys, so cutting the keys cuts the doubles left.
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

int sign(double v) { return (v > 0) - (v < 0); }

/**
 * @brief A position and the value the search judges it by (f for a zero, g for a turn).
 */
struct Known {
    double x; ///< The position.
    double v; ///< Its value.
};

/**
 * @brief One search, advanced by one batch of values per level.
 * @details A zero narrows [a, b] on the sign, cutting it by count of doubles
 *          (so it ends within a few levels even across many magnitudes) and
 *          trying a secant estimate. A turn minimises g = sense × f: a grid
 *          on lo < mid < hi keeps the best point's neighbours, then both
 *          edges of the doubles where g is at its best value are narrowed at
 *          once, then f is taken at their middle and its neighbouring doubles.
 */
struct Search {
    enum class Stage { Intercept, Zero, Narrow, Edges, Final, Done };

    Stage stage = Stage::Done;
    PointOfInterest point{};  ///< The result, once done with a kind.
    // Zero: f(a) and f(b) of opposite signs, a < b.
    double a = 0, fa = 0, b = 0, fb = 0;
    // Turn.
    double sense = 1;                       ///< +1 for a minimum, -1 for a maximum.
    double lo = 0, mid = 0, hi = 0;         ///< The bracket; g(mid) not above either end.
    double glo = 0, gmid = 0, ghi = 0;      ///< g there.
    double lo0 = 0, hi0 = 0;                ///< The bracket between the samples.
    int levels = 0;                         ///< Narrowing levels taken.
    bool stalled = false;                   ///< The last narrowing kept the whole bracket.
    bool zero_run = false;                  ///< The edges sought are those of f = 0, not of a turn.
    double left_out = 0, left_in = 0;       ///< g(left_out) > gmid, g(left_in) at gmid.
    double right_in = 0, right_out = 0;     ///< g(right_in) at gmid, g(right_out) > gmid.
    std::array<double, kMaxProbes> probe{}; ///< The x values asked for in this level, ascending per part.
    int probes = 0;                         ///< How many.
    int left_probes = 0;                    ///< Of an edge level: how many are the left edge's.

    /** @brief Chooses this level's probes (none when done). */
    void ask() {
        probes = 0;
        switch (stage) {
        case Stage::Intercept:
            push(0.0);
            break;
        case Stage::Zero:
            ask_zero();
            break;
        case Stage::Narrow:
            if (ask_narrow()) break;
            start_edges();
            [[fallthrough]];
        case Stage::Edges:
            ask_edges();
            if (probes == 0) ask_final();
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
            take_zero(values);
            break;
        case Stage::Narrow:
            take_narrow(values);
            break;
        case Stage::Edges:
            take_edges(values);
            break;
        case Stage::Final:
            finish_turn(values);
            break;
        case Stage::Done:
            break;
        }
    }

private:
    void push(double x) { probe[static_cast<std::size_t>(probes++)] = x; }

    /**
     * @brief Probes cutting [p, q] into kSplit parts by count of doubles
     *        (fewer when it holds fewer), ascending.
     * @param after Only probes above this one (p, or a probe already asked for).
     */
    void split(double p, double q, double after) {
        const auto kp = static_cast<long double>(key_of(p));
        const auto kq = static_cast<long double>(key_of(q));
        for (int i = 1; i < kSplit; ++i) {
            const double x = from_key(static_cast<std::int64_t>(kp + (kq - kp) * i / kSplit));
            if (x > after && x < q) push(after = x);
        }
    }

    /**
     * @brief The probes of both edges, ascending on each side: each bracket
     *        cut into parts, and the double next to the inside end, which ends
     *        the search at once where the edge is right there (a single
     *        double at a sharp turn, an isolated exact zero).
     */
    void ask_edges() {
        split(left_out, left_in, left_out);
        const double last = probes == 0 ? left_out : probe[static_cast<std::size_t>(probes - 1)];
        if (const double next = std::nextafter(left_in, left_out); next > last) push(next);
        left_probes = probes;
        double after = right_in;
        if (const double next = std::nextafter(right_in, right_out); next < right_out) push(after = next);
        split(right_in, right_out, after);
    }

    /** @brief Whether a value is in the set whose edges are sought: at the best value, or 0 for a run of zeros. */
    [[nodiscard]] bool inside(double fx) const { return zero_run ? fx == 0 : g(fx) <= gmid; }

    [[nodiscard]] double g(double fx) const {
        // A hole inside a turn's bracket counts as worse than anything.
        return std::isfinite(fx) ? sense * fx : std::numeric_limits<double>::infinity();
    }

    void ask_zero() {
        split(a, b, a);
        // A secant estimate and a point a little either side: on a smooth
        // zero one of the gaps between them holds it, and the bracket shrinks
        // by thousands in one level.
        const long double width = static_cast<long double>(b) - a;
        const long double s = a + width * (fa / (static_cast<long double>(fa) - fb));
        for (const long double at : {s - kSecantSlack * width, s, s + kSecantSlack * width}) {
            const auto x = static_cast<double>(at);
            if (x > a && x < b) push(x);
        }
        if (probes == 0) finish_zero();
    }

    void take_zero(const double* values) {
        std::array<Known, kMaxProbes + 2> known{};
        std::size_t n = 0;
        known[n++] = {a, fa};
        for (int k = 0; k < probes; ++k) {
            const double x = probe[static_cast<std::size_t>(k)];
            if (!std::isfinite(values[k])) {
                stage = Stage::Done;  // a hole between the signs: no zero to report
                return;
            }
            if (values[k] == 0) {
                start_zero_run(x, values);
                return;
            }
            known[n++] = {x, values[k]};
        }
        known[n++] = {b, fb};
        std::sort(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(n),
                  [](const Known& p, const Known& q) { return p.x < q.x; });
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (sign(known[i].v) * sign(known[i + 1].v) < 0) {
                a = known[i].x, fa = known[i].v, b = known[i + 1].x, fb = known[i + 1].v;
                return;
            }
        }
    }

    /**
     * @brief f is exactly 0 at a probe: the doubles where it is 0 may be many
     *        (X^3 is 0 below 1e-108), so their edges are sought, as a turn's are.
     * @param values f at this level's probes.
     */
    void start_zero_run(double x, const double* values) {
        zero_run = true;
        stage = Stage::Edges;
        left_out = a, left_in = x, right_in = x, right_out = b;
        for (int i = 0; i < probes; ++i) {
            const double p = probe[static_cast<std::size_t>(i)];
            if (values[i] == 0 || !std::isfinite(values[i])) continue;
            if (p < x) left_out = std::max(left_out, p);
            if (p > x) right_out = std::min(right_out, p);
        }
    }

    void finish_zero() {
        point = std::fabs(fa) <= std::fabs(fb) ? PointOfInterest{a, fa, 0} : PointOfInterest{b, fb, 0};
        point.add(PointKind::Zero);
        stage = Stage::Done;
    }

    /** @return False when the bracket is spent and the edge search should take over. */
    bool ask_narrow() {
        const long double width = static_cast<long double>(hi) - lo;
        const long double size = std::max(std::fabs(static_cast<long double>(lo)), std::fabs(static_cast<long double>(hi)));
        if (stalled || levels >= kNarrowLevels || width <= kNarrowShare * size) return false;
        // Across 0 also by count of doubles: a turn at 0 (|x|) is reached in
        // a few levels, where even parts alone would take one per factor of four.
        if (lo < 0 && hi > 0) split(lo, hi, lo);
        double last = lo;
        for (int i = 1; i < kSplit; ++i) {
            const auto x = static_cast<double>(lo + width * i / kSplit);
            if (x != last && x != hi && x != mid) push(last = x);
        }
        return probes > 0;
    }

    void take_narrow(const double* values) {
        ++levels;
        std::array<Known, kMaxProbes + 3> known{};
        std::size_t n = 0;
        known[n++] = {lo, glo};
        known[n++] = {mid, gmid};
        for (int k = 0; k < probes; ++k) known[n++] = {probe[static_cast<std::size_t>(k)], g(values[k])};
        known[n++] = {hi, ghi};
        std::sort(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(n),
                  [](const Known& p, const Known& q) { return p.x < q.x; });
        // The best inner point and its neighbours; with a flat top, from before
        // its first point to after its last.
        std::size_t first = 1;
        for (std::size_t i = 2; i + 1 < n; ++i) {
            if (known[i].v < known[first].v) first = i;
        }
        std::size_t last = first;
        while (last + 2 < n && known[last + 1].v == known[first].v) ++last;
        lo = known[first - 1].x, glo = known[first - 1].v;
        mid = known[first].x, gmid = known[first].v;
        // A flat top over the whole bracket: the edge search finds its ends.
        stalled = known[first - 1].x == lo && known[last + 1].x == hi;
        hi = known[last + 1].x, ghi = known[last + 1].v;
    }

    void start_edges() {
        stage = Stage::Edges;
        // Where the bracket's end is already worse, the edge lies inside it.
        left_out = glo > gmid ? lo : lo0, left_in = mid;
        right_in = mid, right_out = ghi > gmid ? hi : hi0;
    }

    void take_edges(const double* values) {
        // Left: the first probe from the outside at the best value is the new inside.
        for (int k = 0; k < left_probes; ++k) {
            const double x = probe[static_cast<std::size_t>(k)];
            if (inside(values[k])) {
                left_in = x;
                break;
            }
            left_out = x;
        }
        // Right: the last probe from the inside at the best value.
        for (int k = left_probes; k < probes; ++k) {
            const double x = probe[static_cast<std::size_t>(k)];
            if (!inside(values[k])) {
                right_out = x;
                break;
            }
            right_in = x;
        }
    }

    /** @brief f at the middle of the doubles where g is at its best (0 when it is one of them), and beside it. */
    void ask_final() {
        stage = Stage::Final;
        const double x = left_in <= 0 && right_in >= 0
                             ? 0.0
                             : static_cast<double>(static_cast<long double>(left_in) / 2 + static_cast<long double>(right_in) / 2);
        push(x);
        for (double below = x, above = x; !zero_run && probes < 1 + 2 * kRoundingNeighbours;) {
            push(below = std::nextafter(below, -DBL_MAX));
            push(above = std::nextafter(above, DBL_MAX));
        }
    }

    /**
     * @brief Records the turn and whether it touches zero.
     * @details Its value is 0 within f's rounding when it is no further from
     *          0 than the values at the neighbouring doubles spread: X^2-6*X+9
     *          at 3 jitters by 1.8e-15 about 0, (X-3)^2+1e-20 keeps its 1e-20.
     * @param values f at the turn, then at its neighbouring doubles.
     */
    void finish_turn(const double* values) {
        stage = Stage::Done;
        const double fx = values[0];
        if (!std::isfinite(fx)) return;
        point = {probe[0], fx, 0};
        if (zero_run) {
            point.add(PointKind::Zero);
            return;
        }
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
    s.stage = Search::Stage::Narrow;
    s.sense = sense;
    s.lo = s.lo0 = lo, s.mid = mid, s.hi = s.hi0 = hi;
    s.glo = sense * flo, s.gmid = sense * fmid, s.ghi = sense * fhi;
    return s;
}

/**
 * @brief The searches of one continuous stretch of the curve.
 * @param xs Its abscissas, ascending.
 * @param ys Its ordinates, all finite.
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
