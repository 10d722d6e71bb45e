/**
 * @file plot_points.cpp
 * @brief Zeros, minima, maxima and the y-intercept of a view, proven on the
 *        cells of its curve.
 */
#include "plot_points.hpp"

#include "plot_proof.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace calc::plot {

namespace {

using interval::Defined;
using interval::Enclosure;
using interval::Interval;

/** @brief The sign of f at an x or over a cell, as far as an enclosure tells it. */
enum class Sign : std::int8_t {
    Negative,
    Positive,
    Zero,     ///< Exactly 0.
    Unknown,  ///< The enclosure holds 0 and other values.
};

Sign sign_of(const Interval& v) {
    if (v.lo > 0) return Sign::Positive;
    if (v.hi < 0) return Sign::Negative;
    return v.lo == 0 && v.hi == 0 ? Sign::Zero : Sign::Unknown;
}

bool strict(Sign s) { return s == Sign::Positive || s == Sign::Negative; }

/** @brief +1 where f' >= 0 all over a cell, -1 where f' <= 0, 0 where it may take both signs. */
int slope_sign(const Interval& slope) { return slope.lo >= 0 ? 1 : slope.hi <= 0 ? -1 : 0; }

/** @brief Whether f is constant wherever it is defined over a cell: such cells have no points. */
bool is_constant(const Enclosure& e) { return e.slope == Interval::point(0.0) || e.value.is_point(); }

/// A turn is placed once the cells where f' may change sign are this share of x wide: a few
/// of them side by side stay well within 1e-9 of x.
constexpr double kTurnShare = 0x1p-33;

/**
 * @brief Whether a cell may hold a point its enclosure cannot place: f' may
 *        change sign inside, or, across a break, a piece may cross 0.
 * @details A monotone stretch holds at most one zero, which the signs at its
 *          ends reveal; across a break those signs tell nothing. A turn is
 *          placed well enough once its cells are kTurnShare of x wide, unless
 *          it may touch 0: then down to the doubles, where f is 0 exactly.
 */
bool wants_split(const Cell& cell) {
    const Enclosure& e = cell.e;
    if (e.defined == Defined::Nowhere || is_constant(e)) return false;
    if (slope_sign(e.slope) == 0) {
        const bool wide = cell.b - cell.a > kTurnShare * std::max(std::fabs(cell.a), std::fabs(cell.b));
        return !e.continuous || wide || !strict(sign_of(e.value));
    }
    return !e.continuous && !strict(sign_of(e.value));
}

/** @brief Whether a cell still wants cutting and could be: the allowance ran out on it. */
bool undecided(const Cell& cell) { return wants_split(cell) && halves(cell).has_value(); }

/** @brief A turn of f: its slope's sign changes between lo and hi (equal for a corner). */
struct Turn {
    double lo;
    double hi;
    PointKind kind;
};

/**
 * @brief Where a predicate on x changes: true at lo, false at hi, with f's
 *        values there when known (for the secant).
 */
struct Bracket {
    double lo;
    double hi;
    double f_lo = std::numeric_limits<double>::quiet_NaN();
    double f_hi = std::numeric_limits<double>::quiet_NaN();
};

/**
 * @brief A zero between lo, where f has the strict sign from, and hi, where it
 *        has the other; narrowed from the left, then, where rounding hides the
 *        sign next to the zero, from the right too.
 * @details The left bracket narrows onto the last double of sign from before
 *          the first that is not; when that one is not of the other sign
 *          either, the right bracket narrows onto the first double of the
 *          other sign, and the doubles between are those whose sign is hidden.
 *          A probe where f is exactly 0 ends the search there.
 */
struct Crossing {
    Crossing(double lo, double hi, Sign from) : left{lo, hi}, right{lo, hi}, from(from), at_left_hi(opposite(from)) {}

    /** @brief The other strict sign. */
    static Sign opposite(Sign s) { return s == Sign::Positive ? Sign::Negative : Sign::Positive; }

    /** @brief The bracket being narrowed; none when both are done. */
    Bracket* open() {
        if (exact) return nullptr;
        if (split_point(left.lo, left.hi)) return &left;
        if (!right_open) {
            if (at_left_hi == opposite(from)) return nullptr;  // the sign changes between neighbours
            right_open = true;
            right.lo = left.hi;
            right.f_lo = left.f_hi;
        }
        return split_point(right.lo, right.hi) ? &right : nullptr;
    }

    /** @brief Takes the sign at a probe inside the open bracket; true once the bracket's sign fails to hold at one. */
    bool take(Bracket& b, double x, double value, Sign s) {
        if (s == Sign::Zero) {
            exact = x;
            return true;
        }
        const bool holds = &b == &left ? s == from : s != opposite(from);
        if (holds) {
            b.lo = x, b.f_lo = value;
            return false;
        }
        b.hi = x, b.f_hi = value;
        if (&b == &left) at_left_hi = s;
        return true;
    }

    Bracket left;             ///< lo strictly of sign from; hi not.
    Bracket right;            ///< hi strictly of the other sign; lo not. Narrowed once left is done.
    Sign from;
    Sign at_left_hi;          ///< The sign at left.hi.
    bool right_open = false;  ///< Whether the right bracket is being, or was, narrowed.
    std::optional<double> exact;  ///< Where f was found to be exactly 0.
};

/** @brief The points the cells show, before they are placed to the last double. */
struct Candidates {
    std::vector<Turn> turns;
    std::vector<Crossing> crossings;
    std::vector<double> zeros;  ///< Where a stretch ends with f exactly 0.

    [[nodiscard]] std::size_t count() const { return turns.size() + crossings.size() + zeros.size(); }
};

/**
 * @brief The turns and zeros of one stretch: cells in x order over which f is
 *        proven continuous and not constant.
 * @param sign_at The sign of f at a cell's end where neither cell beside it tells.
 */
template <class SignAt>
void scan_stretch(std::span<const Cell> stretch, const SignAt& sign_at, Candidates& out) {
    const std::size_t m = stretch.size();
    std::optional<std::pair<double, Sign>> last;  // the last strict sign, and where
    for (std::size_t k = 0; k <= m; ++k) {
        const double x = k < m ? stretch[k].a : stretch[m - 1].b;
        Sign s = Sign::Unknown;
        if (k > 0 && strict(sign_of(stretch[k - 1].e.value))) {
            s = sign_of(stretch[k - 1].e.value);
        } else if (k < m && strict(sign_of(stretch[k].e.value))) {
            s = sign_of(stretch[k].e.value);
        } else {
            s = sign_at(x);
        }
        if ((k == 0 || k == m) && s == Sign::Zero) out.zeros.push_back(x);
        if (!strict(s)) continue;
        if (last && last->second != s) out.crossings.push_back({last->first, x, last->second});
        last = {x, s};
    }
    int last_sign = 0;
    double last_end = 0;
    for (const Cell& cell : stretch) {
        const int s = slope_sign(cell.e.slope);
        if (s == 0) continue;
        if (last_sign != 0 && s != last_sign) {
            out.turns.push_back({last_end, cell.a, last_sign < 0 ? PointKind::Minimum : PointKind::Maximum});
        }
        last_sign = s;
        last_end = cell.b;
    }
}

/**
 * @brief The candidates of every stretch of the cells: runs of neighbouring
 *        cells that share their ends and belong to a stretch.
 * @param in_stretch Whether a cell belongs to a stretch.
 */
template <class InStretch, class SignAt>
Candidates candidates(std::span<const Cell> cells, const InStretch& in_stretch, const SignAt& sign_at) {
    Candidates out;
    for (std::size_t i = 0; i < cells.size();) {
        if (!in_stretch(cells[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < cells.size() && in_stretch(cells[j]) && cells[j].a == cells[j - 1].b) ++j;
        scan_stretch(cells.subspan(i, j - i), sign_at, out);
        i = j;
    }
    return out;
}

/** @brief The enclosures of the formula at single x values, in one batch. */
std::vector<Enclosure> enclose_at(const interval::EnclosureFunction& over, std::span<const double> xs) {
    std::vector<Interval> at(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) at[i] = Interval::point(xs[i]);
    std::vector<Enclosure> out(xs.size());
    if (!xs.empty()) over(at, out);
    return out;
}

/// A secant estimate of a zero is probed this share of its bracket either side too.
constexpr double kSecantSlack = 1.0 / 4096;

/**
 * @brief Narrows each crossing to neighbouring doubles by the signs at single
 *        x, all of a level in one batch, while the allowance lasts.
 * @details Each level probes a bracket at its quarters by count of doubles
 *          (so it ends within 32 levels), and, once f is known at both its
 *          ends, at the secant's estimate and a little either side, which on
 *          a smooth zero leaves a bracket thousands of times narrower.
 */
void narrow(std::vector<Crossing>& crossings, const interval::EnclosureFunction& over, Allowance& allowance) {
    struct Probe {
        double x;
        std::size_t crossing;
    };
    std::vector<Probe> probes;
    std::vector<double> xs;
    std::vector<Bracket*> open(crossings.size());
    while (true) {
        probes.clear();
        for (std::size_t k = 0; k < crossings.size(); ++k) {
            const Bracket* b = open[k] = crossings[k].open();
            if (b == nullptr) continue;
            // The middle, and the middles of its halves: two levels of bisection in one.
            const double mid = *split_point(b->lo, b->hi);
            probes.push_back({mid, k});
            for (const auto quarter : {split_point(b->lo, mid), split_point(mid, b->hi)}) {
                if (quarter) probes.push_back({*quarter, k});
            }
            if (std::isnan(b->f_lo)) probes.push_back({b->lo, k});
            if (std::isnan(b->f_hi)) probes.push_back({b->hi, k});
            if (!std::isfinite(b->f_lo) || !std::isfinite(b->f_hi) || b->f_lo == b->f_hi) continue;
            const double width = b->hi - b->lo;
            const double secant = b->lo + width * (b->f_lo / (b->f_lo - b->f_hi));
            for (const double at : {secant - kSecantSlack * width, secant, secant + kSecantSlack * width}) {
                if (at > b->lo && at < b->hi) probes.push_back({at, k});
            }
        }
        if (probes.empty() || !allowance.allows(probes.size())) return;
        std::sort(probes.begin(), probes.end(), [](const Probe& p, const Probe& q) { return p.x < q.x; });
        xs.clear();
        for (const Probe& p : probes) xs.push_back(p.x);
        const std::vector<Enclosure> at = enclose_at(over, xs);
        allowance.spend(xs.size());
        // Left to right, each bracket moves its lo to every probe where its sign holds,
        // up to the first where it does not.
        std::vector<bool> settled(crossings.size(), false);
        for (std::size_t i = 0; i < probes.size(); ++i) {
            const std::size_t k = probes[i].crossing;
            Bracket& b = *open[k];
            const double x = probes[i].x;
            const double value = interval::midpoint(at[i].value);
            if (x == b.lo) b.f_lo = value;
            if (x == b.hi) b.f_hi = value;
            if (settled[k] || x <= b.lo || x >= b.hi) continue;
            settled[k] = crossings[k].take(b, x, value, sign_of(at[i].value));
        }
    }
}

/**
 * @brief Where a narrowed crossing is reported: between its two doubles, at
 *        the one with the smaller |f|; over a run of doubles whose sign is
 *        hidden, at 0 when 0 is among them, else their middle.
 * @param f_lo f at c.left.lo, f_hi f at c.left.hi.
 */
double crossing_x(const Crossing& c, double f_lo, double f_hi) {
    if (c.exact) return *c.exact;
    if (!c.right_open) return !std::isfinite(f_hi) || std::fabs(f_lo) <= std::fabs(f_hi) ? c.left.lo : c.left.hi;
    const double lo = c.left.hi;
    const double hi = c.right.lo;
    if (lo <= 0 && hi >= 0) return 0.0;
    return std::clamp(lo / 2 + hi / 2, lo, hi);
}

/** @brief Stretches of x where cells are undecided, neighbours merged. */
std::vector<Range> undecided_stretches(std::span<const Cell> cells) {
    std::vector<Range> out;
    for (const Cell& cell : cells) {
        if (!undecided(cell)) continue;
        if (!out.empty() && out.back().hi == cell.a) {
            out.back().hi = cell.b;
        } else {
            out.push_back({cell.a, cell.b});
        }
    }
    return out;
}

/** @brief Points sorted by x, those at one x merged into one with all their kinds. */
std::vector<PointOfInterest> merged(std::vector<PointOfInterest> points) {
    std::sort(points.begin(), points.end(), [](const auto& p, const auto& q) { return p.x < q.x; });
    std::vector<PointOfInterest> out;
    for (const PointOfInterest& p : points) {
        if (!out.empty() && out.back().x == p.x) {
            out.back().kinds |= p.kinds;
        } else {
            out.push_back(p);
        }
    }
    return out;
}

/** @brief Where a turn is reported: 0 when 0 lies in its cells, else their middle. */
double turn_x(const Turn& t) {
    if (t.lo <= 0 && t.hi >= 0) return 0.0;
    return std::clamp(t.lo / 2 + t.hi / 2, t.lo, t.hi);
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

FoundPoints find_points(const PlotFormula& f, const Curve& curve, const Range& x, Allowance& allowance) {
    FoundPoints found;
    Candidates c;
    if (f.over && !curve.cells.empty()) {
        const auto continuous = [](const Cell& cell) { return cell.e.continuous && !is_constant(cell.e); };
        const auto unknown = [](double) { return Sign::Unknown; };
        // Turns and sign changes the cells prove already count towards the limit before any work.
        if (candidates(curve.cells, continuous, unknown).count() > kMaxPoints) return found;
        const auto judge = [](const Cell& cell) { return wants_split(cell) ? CellVerdict::Split : CellVerdict::Done; };
        std::vector<Cell> refined;
        if (std::any_of(curve.cells.begin(), curve.cells.end(), [](const Cell& cell) { return wants_split(cell); })) {
            refined = refine_cells(curve.cells, f.over, allowance, judge, [](const Cell&) {}, true);
        }
        const std::span<const Cell> cells = refined.empty() ? std::span<const Cell>(curve.cells) : refined;
        found.unproven = undecided_stretches(cells);

        const auto decided = [&](const Cell& cell) { return continuous(cell) && !undecided(cell); };
        // The sign at a cell's end where neither cell beside it tells: the enclosure at that x alone.
        std::vector<double> ends;
        candidates(cells, decided, [&](double at) {
            ends.push_back(at);
            return Sign::Unknown;
        });
        const std::vector<Enclosure> at_ends = enclose_at(f.over, ends);
        allowance.spend(ends.size());
        c = candidates(cells, decided, [&](double at) {
            const auto i = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), at) - ends.begin());
            return sign_of(at_ends[i].value);
        });
        if (c.count() > kMaxPoints) return found;
        narrow(c.crossings, f.over, allowance);
    }

    // Each zero's two doubles, first, to choose between them; then f at every point and x = 0;
    // the turns' enclosures for the zeros that touch.
    std::vector<double> sides;
    for (const Crossing& z : c.crossings) sides.insert(sides.end(), {z.left.lo, z.left.hi});
    std::vector<double> at_sides(sides.size(), std::numeric_limits<double>::quiet_NaN());
    if (!sides.empty()) f.at(sides, at_sides);
    std::vector<double> xs;
    for (std::size_t k = 0; k < c.crossings.size(); ++k) {
        xs.push_back(crossing_x(c.crossings[k], at_sides[2 * k], at_sides[2 * k + 1]));
    }
    for (const Turn& t : c.turns) xs.push_back(turn_x(t));
    xs.insert(xs.end(), c.zeros.begin(), c.zeros.end());
    const bool intercept = x.lo <= 0 && x.hi >= 0;
    if (intercept) xs.push_back(0.0);
    std::vector<double> ys(xs.size(), std::numeric_limits<double>::quiet_NaN());
    if (!xs.empty()) f.at(xs, ys);
    const std::size_t turns_at = c.crossings.size();
    std::vector<Enclosure> at_turns;
    if (f.over) at_turns = enclose_at(f.over, std::span<const double>(xs).subspan(turns_at, c.turns.size()));

    std::vector<PointOfInterest> points;
    const auto add = [&](std::size_t i, PointKind kind) -> PointOfInterest* {
        if (!std::isfinite(ys[i])) return nullptr;
        points.push_back({xs[i], ys[i], 0});
        points.back().add(kind);
        return &points.back();
    };
    for (std::size_t k = 0; k < c.crossings.size(); ++k) {
        add(k, PointKind::Zero);
        const Crossing& z = c.crossings[k];
        if (!z.exact && (split_point(z.left.lo, z.left.hi) || (z.right_open && split_point(z.right.lo, z.right.hi)))) {
            found.unproven.push_back({z.left.lo, z.right.hi});
        }
    }
    for (std::size_t k = 0; k < c.turns.size(); ++k) {
        PointOfInterest* p = add(turns_at + k, c.turns[k].kind);
        if (p && !strict(sign_of(at_turns[k].value))) p->add(PointKind::Zero);
    }
    for (std::size_t k = 0; k < c.zeros.size(); ++k) add(turns_at + c.turns.size() + k, PointKind::Zero);
    if (intercept) add(xs.size() - 1, PointKind::YIntercept);
    found.points = merged(std::move(points));
    if (found.points.size() > kMaxPoints) found.points.clear();
    std::sort(found.unproven.begin(), found.unproven.end(), [](const Range& p, const Range& q) { return p.lo < q.lo; });
    return found;
}

FoundPoints find_points(const PlotFormula& f, const Curve& curve, const Range& x, const WorkBudget& budget) {
    Allowance allowance(budget);
    allowance.add_samples(curve.xs.size());
    return find_points(f, curve, x, allowance);
}

} // namespace calc::plot
