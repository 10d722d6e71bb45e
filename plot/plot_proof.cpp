/**
 * @file plot_proof.cpp
 * @brief Cells of a view, their refinement, and the proof of its joins and columns.
 */
#include "plot_proof.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calc::plot {

namespace {

using interval::Defined;
using interval::Interval;

/// Not a number: the marker of a break in a curve.
constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
/// Doubles either side of a break that the cells beside it keep clear of.
constexpr int kCutMargin = 16;
/// Cells enclosed in one batch at most, between looks at the clock.
constexpr std::size_t kCellsPerBatch = 64;
/// What is known of the formula over a cell left unenclosed: nothing.
constexpr interval::Enclosure kUnknown{Interval::entire(), Interval::entire(), Defined::Unproven, false};

/**
 * @brief The doubles in order as integers: neighbouring doubles have
 *        neighbouring keys, so halving the keys halves the doubles between.
 * @return The key of a finite double (0 for both zeros).
 */
std::int64_t key_of(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

double from_key(std::int64_t key) { return key < 0 ? -std::bit_cast<double>(-key) : std::bit_cast<double>(key); }

/** @brief The double a number of doubles away from x, within the finite ones. */
double doubles_away(double x, std::int64_t count) {
    const std::int64_t largest = key_of(std::numeric_limits<double>::max());
    return from_key(std::clamp(key_of(x) + count, -largest, largest));
}

bool by_left_end(const Cell& p, const Cell& q) { return p.a < q.a || (p.a == q.a && p.b < q.b); }

} // namespace

std::optional<double> split_point(double a, double b) {
    if (a < 0 && b > 0) return 0.0;
    // Ends of one sign: their keys differ by less than 2^63.
    const double mid = from_key(key_of(a) + (key_of(b) - key_of(a)) / 2);
    if (!(mid > a && mid < b)) return std::nullopt;
    return mid;
}

std::optional<std::pair<Cell, Cell>> halves(const Cell& cell) {
    const auto pair = [](double a, double b, double c, double d) { return std::pair{Cell{a, b, {}}, Cell{c, d, {}}}; };
    if (cell.a < 0 && cell.b > 0) return pair(cell.a, 0.0, 0.0, cell.b);
    if (!cell.e.continuous && cell.a < cell.b) {
        // Where a formula stops being defined, it is often at 0 (√X, X^X): that point first.
        constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
        if (cell.b == 0) return pair(cell.a, -kTiniest, 0.0, 0.0);
        if (cell.a == 0) return pair(0.0, 0.0, kTiniest, cell.b);
    }
    if (const auto mid = split_point(cell.a, cell.b)) return pair(cell.a, *mid, *mid, cell.b);
    if (!cell.e.continuous && cell.a < cell.b) return pair(cell.a, cell.a, cell.b, cell.b);
    return std::nullopt;
}

void enclose_cells(std::span<Cell> cells, const interval::EnclosureFunction& over) {
    std::vector<Interval> xs(cells.size());
    std::vector<interval::Enclosure> out(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) xs[i] = {cells[i].a, cells[i].b};
    over(xs, out);
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].e = out[i];
}

std::vector<Cell> refine_cells(std::vector<Cell> cells, const interval::EnclosureFunction& over, Allowance& allowance,
                               const std::function<CellVerdict(const Cell&)>& judge,
                               const std::function<void(const Cell&)>& undecided, bool quarters) {
    // Cells final at the first look keep their order; the few made by cutting are sorted in after.
    std::vector<Cell> first;
    std::vector<Cell> later;
    std::vector<Cell> cutting;
    std::vector<Cell> active = std::move(cells);
    first.reserve(active.size());
    for (std::vector<Cell>* final = &first; !active.empty(); final = &later) {
        cutting.clear();
        for (const Cell& cell : active) {
            if (judge(cell) == CellVerdict::Done) {
                final->push_back(cell);
            } else if (halves(cell)) {
                cutting.push_back(cell);
            } else {
                undecided(cell);
                final->push_back(cell);
            }
        }
        if (cutting.empty() || !allowance.allows((quarters ? 4 : 2) * cutting.size())) {
            for (const Cell& cell : cutting) undecided(cell);
            final->insert(final->end(), cutting.begin(), cutting.end());
            break;
        }
        active.clear();
        for (const Cell& cell : cutting) {
            const auto [left, right] = *halves(cell);
            for (const Cell& half : {left, right}) {
                const auto mid = quarters ? split_point(half.a, half.b) : std::nullopt;
                if (mid) {
                    active.push_back({half.a, *mid, {}});
                    active.push_back({*mid, half.b, {}});
                } else {
                    active.push_back(half);
                }
            }
        }
        enclose_cells(active, over);
        allowance.spend(active.size());
    }
    if (later.empty()) return first;
    std::sort(later.begin(), later.end(), by_left_end);
    std::vector<Cell> all(first.size() + later.size());
    std::merge(first.begin(), first.end(), later.begin(), later.end(), all.begin(), by_left_end);
    return all;
}

namespace {

/**
 * @brief The cells a view starts with: its pixel columns, each cut at the cuts inside it.
 * @param cuts Ascending.
 */
std::vector<Cell> column_cells(const ColumnGrid& grid, std::span<const double> cuts) {
    std::vector<Cell> cells;
    cells.reserve(grid.count() + cuts.size());
    auto cut = cuts.begin();
    for (std::size_t c = 0; c < grid.count(); ++c) {
        double from = grid.edge(c);
        const double to = grid.edge(c + 1);
        for (; cut != cuts.end() && *cut < to; ++cut) {
            if (*cut <= from) continue;
            cells.push_back({from, *cut, {}});
            from = *cut;
        }
        cells.push_back({from, to, {}});
    }
    return cells;
}

/** @brief What a join the cells between two points prove. */
enum class Join : std::uint8_t { Proven, Broken, Unknown };

/**
 * @brief Joins neighbouring finite points of a curve where every cell between
 *        them is proven continuous and breaks them where one is not; where a
 *        cell between them was not enclosed, the bisection's mark stands.
 * @param cells The view's cells, in x order; those from enclosed on know nothing.
 */
void join_where_continuous(Curve& curve, std::span<const Cell> cells, std::size_t enclosed) {
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    std::size_t first = 0;  // the first cell that may reach beyond the last point looked at
    const auto join = [&](double p, double q) {
        while (first < cells.size() && cells[first].b <= p) ++first;
        Join verdict = Join::Proven;
        for (std::size_t k = first; k < cells.size() && cells[k].a < q; ++k) {
            if (k >= enclosed) return Join::Unknown;
            if (!cells[k].e.continuous) verdict = Join::Broken;
        }
        return verdict;
    };
    Curve joined;
    joined.xs.reserve(n + n / 16);
    joined.ys.reserve(n + n / 16);
    bool marked = false;  // the bisection marked a break after the last point kept
    for (std::size_t i = 0; i < n; ++i) {
        const double x = curve.xs[i];
        const double y = curve.ys[i];
        // The bisection marks a break at the x of the point before it; a value that is
        // not finite anywhere else is a point where the formula has none.
        if (!std::isfinite(y) && i > 0 && x == curve.xs[i - 1]) {
            marked = true;
            continue;
        }
        if (std::isfinite(y) && !joined.ys.empty() && std::isfinite(joined.ys.back())) {
            const Join verdict = join(joined.xs.back(), x);
            if (verdict == Join::Broken || (verdict == Join::Unknown && marked)) {
                joined.xs.push_back(joined.xs.back());
                joined.ys.push_back(kBreak);
            }
        }
        joined.xs.push_back(x);
        joined.ys.push_back(y);
        marked = false;
    }
    curve.xs = std::move(joined.xs);
    curve.ys = std::move(joined.ys);
}

/** @brief The marks of a view's columns, gathered cell by cell and merged per column. */
class ColumnMarks {
public:
    ColumnMarks(const ColumnGrid& grid, const PlotView& view) : grid_(grid), view_(view) {}

    /** @brief The graph passes through every value of v in column c. */
    void proven(std::size_t c, const Interval& v) { found_.push_back({c, MarkKind::Proven, v.lo, v.hi}); }

    /** @brief Nothing was proven of the values of v in column c that the view shows. */
    void unproven(std::size_t c, const Interval& v) {
        // Kept as far as the rows looked at reach: a value that rounds onto the edge row is on it.
        const long double margin = kRowMargin * grid_.row_height();
        const auto lo = static_cast<double>(std::max<long double>(v.lo, view_.y.lo - margin));
        const auto hi = static_cast<double>(std::min<long double>(v.hi, view_.y.hi + margin));
        if (lo <= hi) found_.push_back({c, MarkKind::Unproven, lo, hi});
    }

    /** @brief The marks in x order, those of one column and kind that touch within a row merged. */
    std::vector<ColumnMark> take() {
        std::sort(found_.begin(), found_.end(), [](const Found& p, const Found& q) {
            return p.column != q.column ? p.column < q.column : p.kind != q.kind ? p.kind < q.kind : p.lo < q.lo;
        });
        const long double row = grid_.row_height();
        std::vector<ColumnMark> marks;
        for (std::size_t i = 0; i < found_.size(); ++i) {
            const Found& f = found_[i];
            const bool same_run = i > 0 && found_[i - 1].column == f.column && found_[i - 1].kind == f.kind;
            if (same_run && f.lo <= marks.back().y_hi + row) {
                marks.back().y_hi = std::max(marks.back().y_hi, f.hi);
                continue;
            }
            marks.push_back({grid_.edge(f.column), grid_.edge(f.column + 1), f.lo, f.hi, f.kind});
        }
        return marks;
    }

private:
    struct Found {
        std::size_t column;
        MarkKind kind;
        double lo;
        double hi;
    };

    const ColumnGrid& grid_;
    PlotView view_;
    std::vector<Found> found_;
};

} // namespace

std::vector<Cell> join_where_proven(const PlotFormula& f, Curve& curve, const ColumnGrid& grid, Allowance& allowance) {
    // Beside a break or a value that is not finite the curve ends: the stretch up to it is
    // proven on its own. Where the formula's doubles jump or stop, its exact values may do
    // so a few doubles away (a step of X*100//1 lies where 100x rounds past an integer), so
    // the cells beside keep kCutMargin doubles clear of it.
    std::vector<double> cuts;
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto gap = [&](std::size_t j) { return j < n && !std::isfinite(curve.ys[j]); };
        if (!std::isfinite(curve.ys[i]) || !((i > 0 && gap(i - 1)) || gap(i + 1))) continue;
        const double x = curve.xs[i];
        cuts.insert(cuts.end(), {doubles_away(x, -kCutMargin), x, doubles_away(x, kCutMargin)});
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Cell> cells = column_cells(grid, cuts);
    // A formula long enough to take longer than the view may is enclosed as far as time allows.
    std::size_t enclosed = 0;
    while (enclosed < cells.size() && (enclosed == 0 || allowance.in_time())) {
        const std::size_t batch = std::min(kCellsPerBatch, cells.size() - enclosed);
        enclose_cells(std::span(cells).subspan(enclosed, batch), f.over);
        enclosed += batch;
    }
    for (std::size_t k = enclosed; k < cells.size(); ++k) cells[k].e = kUnknown;
    allowance.spend(enclosed);
    join_where_continuous(curve, cells, enclosed);
    return cells;
}

void prove_columns(const PlotFormula& f, Curve& curve, std::vector<Cell> cells, const std::vector<ColumnRows>& rows,
                   const ColumnGrid& grid, const PlotView& view, Allowance& allowance) {
    const long double rows_per_unit = 1 / grid.row_height();
    ColumnMarks marks(grid, view);
    std::size_t column = 0;  // the last cell's: cells come in x order, level by level
    const auto column_of = [&](const Cell& cell) {
        if (!(column < grid.count() && cell.a >= grid.edge(column) && cell.a < grid.edge(column + 1))) {
            column = grid.column_of(cell.a);
        }
        return column;
    };
    const auto judge = [&](const Cell& cell) {
        const interval::Enclosure& e = cell.e;
        if (e.defined == Defined::Nowhere) return CellVerdict::Done;
        // Only rows on the plot area need showing; the curve's rows reach a little beyond it.
        const Rows r = grid.visible_rows(e.value);
        if (r.empty()) return CellVerdict::Done;
        const std::size_t c = column_of(cell);
        if (rows[c].covers(r, kNearPixels)) return CellVerdict::Done;
        const long double height = (static_cast<long double>(e.value.hi) - e.value.lo) * rows_per_unit;
        if (e.defined == Defined::Everywhere && height <= kBandPixels) {
            marks.proven(c, e.value);
            return CellVerdict::Done;
        }
        return CellVerdict::Split;
    };
    const auto undecided = [&](const Cell& cell) { marks.unproven(column_of(cell), cell.e.value); };
    curve.cells = refine_cells(std::move(cells), f.over, allowance, judge, undecided);
    std::vector<ColumnMark> found = marks.take();
    std::vector<ColumnMark> all(curve.marks.size() + found.size());
    std::merge(curve.marks.begin(), curve.marks.end(), found.begin(), found.end(), all.begin(),
               [](const ColumnMark& p, const ColumnMark& q) { return p.x_lo < q.x_lo; });
    curve.marks = std::move(all);
}

} // namespace calc::plot
