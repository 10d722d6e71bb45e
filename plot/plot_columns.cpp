/**
 * @file plot_columns.cpp
 * @brief Pixel columns of a view and the rows the curve covers in each.
 */
#include "plot_columns.hpp"

#include <algorithm>
#include <cmath>

namespace calc::plot {

void ColumnRows::add(const Rows& r) {
    // The runs stay in order from the top and apart by more than a row: those r reaches join it.
    std::array<Rows, kMaxColumnRuns + 1> next{};
    std::size_t kept = 0;
    Rows joined = r;
    bool placed = false;
    for (std::size_t i = 0; i < run_count; ++i) {
        const Rows& run = runs[i];
        if (run.top <= joined.bottom + 1 && joined.top <= run.bottom + 1) {
            joined = {std::min(joined.top, run.top), std::max(joined.bottom, run.bottom)};
            continue;
        }
        if (!placed && run.top > joined.bottom) {
            next[kept++] = joined;
            placed = true;
        }
        next[kept++] = run;
    }
    if (!placed) next[kept++] = joined;
    if (kept > kMaxColumnRuns) {
        // One run too many: the two closest become one, with the rows between.
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < kept; ++i) {
            if (next[i + 1].top - next[i].bottom < next[closest + 1].top - next[closest].bottom) closest = i;
        }
        next[closest].bottom = next[closest + 1].bottom;
        for (std::size_t i = closest + 1; i + 1 < kept; ++i) next[i] = next[i + 1];
        --kept;
    }
    for (std::size_t i = 0; i < kept; ++i) runs[i] = next[i];
    run_count = kept;
}

bool ColumnRows::covers(Rows r, double tolerance) const {
    // Down from r's top through the runs, which are in order and apart.
    double reached = r.top;
    for (std::size_t i = 0; i < run_count && runs[i].top - tolerance <= reached; ++i) {
        reached = std::max(reached, runs[i].bottom + tolerance);
    }
    return run_count > 0 && reached >= r.bottom;
}

ColumnGrid::ColumnGrid(const PlotView& view, const PixelRect& area)
    : edges_(static_cast<std::size_t>(std::max(1.0, std::ceil(area.width))) + 1), x_lo_(view.x.lo),
      x_span_(span(view.x)), unit_(x_span_ / static_cast<long double>(count())), columns_per_unit_(1 / unit_),
      y_lo_(view.y.lo), y_scale_(area.height / span(view.y)), bottom_(area.bottom()),
      top_(area.top) {
    for (std::size_t c = 0; c < count(); ++c) edges_[c] = at(static_cast<long double>(c));
    edges_.back() = view.x.hi;  // x_lo + span may miss the end by a rounding
}

double ColumnGrid::at(long double columns) const {
    return static_cast<double>(x_lo_ + unit_ * columns);
}

std::size_t ColumnGrid::column_of(double x) const {
    const std::size_t n = count();
    const long double position = (x - x_lo_) * columns_per_unit_;
    std::size_t c = position > 0 ? std::min(n - 1, static_cast<std::size_t>(position)) : 0;
    // The estimate can miss by one where x lies on an edge; the edges themselves decide.
    while (c > 0 && x < edges_[c]) --c;
    while (c + 1 < n && x >= edges_[c + 1]) ++c;
    return c;
}

Rows ColumnGrid::rows(long double lo, long double hi) const {
    return {static_cast<double>(std::max(row(hi), top_row())), static_cast<double>(std::min(row(lo), bottom_row()))};
}

Rows ColumnGrid::rows(const interval::Interval& v) const {
    if (v.is_empty()) return {};
    return rows(v.lo, v.hi);
}

namespace {

/** @brief Gathers the pieces of a curve column by column, in the order the curve passes. */
class RowGatherer {
public:
    explicit RowGatherer(const ColumnGrid& grid)
        : grid_(grid), columns_(grid.count()), last_piece_(grid.count(), kNone) {}

    /** @brief Where a point of the curve lies: its column and unclipped row. */
    struct At {
        double x;
        double y;
        std::size_t column;
        long double row;
    };

    [[nodiscard]] At at(double x, double y) const { return {x, y, grid_.column_of(x), grid_.row(y)}; }

    /** @brief The next piece of the curve begins. */
    void new_piece() { ++piece_; }

    /** @brief A lone point: a piece of one row. */
    void dot(const At& p) { add(p.column, clipped(p.row, p.row)); }

    /** @brief A joined segment of the current piece, p.x <= q.x. */
    void segment(const At& p, const At& q) {
        std::size_t last = q.column;
        if (last > p.column && q.x == grid_.edge(last)) --last;  // touching an edge covers nothing beyond it
        if (last == p.column) {
            add(last, clipped(std::min(p.row, q.row), std::max(p.row, q.row)));
            return;
        }
        const long double slope = (static_cast<long double>(q.y) - p.y) / (static_cast<long double>(q.x) - p.x);
        const auto row_at = [&](double x) { return grid_.row(p.y + slope * (x - static_cast<long double>(p.x))); };
        for (std::size_t c = p.column; c <= last; ++c) {
            const long double a = c == p.column ? p.row : row_at(grid_.edge(c));
            const long double b = c == q.column ? q.row : row_at(grid_.edge(c + 1));
            add(c, clipped(std::min(a, b), std::max(a, b)));
        }
    }

    /** @brief The columns, those to be drawn as one bar marked spanned. */
    std::vector<ColumnRows> take() {
        // Painting costs by the piece; beyond so many in all, one bar per column stands for them.
        const bool all = static_cast<std::size_t>(piece_) > kMaxPiecesPerColumn * columns_.size();
        for (ColumnRows& column : columns_) column.spanned = column.pieces > kMaxColumnPieces || (all && column.pieces > 0);
        return std::move(columns_);
    }

private:
    static constexpr long kNone = -1;

    /** @brief Rows from top to bottom, clipped as ColumnGrid::rows() clips. */
    [[nodiscard]] Rows clipped(long double top, long double bottom) const {
        return {static_cast<double>(std::max(top, grid_.top_row())), static_cast<double>(std::min(bottom, grid_.bottom_row()))};
    }

    void add(std::size_t c, const Rows& r) {
        if (r.empty()) return;
        ColumnRows& column = columns_[c];
        column.add(r);
        if (last_piece_[c] != piece_) {
            last_piece_[c] = piece_;
            ++column.pieces;
        }
    }

    const ColumnGrid& grid_;
    std::vector<ColumnRows> columns_;
    std::vector<long> last_piece_;  ///< For each column, the piece that last covered rows there.
    long piece_ = 0;
};

} // namespace

std::vector<ColumnRows> curve_rows(const Curve& curve, const ColumnGrid& grid) {
    RowGatherer gather(grid);
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    const auto finite = [&](std::size_t i) { return i < n && std::isfinite(curve.ys[i]); };
    RowGatherer::At previous{};
    for (std::size_t i = 0; i < n; ++i) {
        if (!finite(i)) {
            gather.new_piece();
            continue;
        }
        const RowGatherer::At here = gather.at(curve.xs[i], curve.ys[i]);
        if (i > 0 && finite(i - 1)) {
            gather.segment(previous, here);
        } else if (!finite(i + 1)) {
            gather.dot(here);
        }
        previous = here;
    }
    return gather.take();
}

void mark_spans(Curve& curve, const std::vector<ColumnRows>& rows, const ColumnGrid& grid) {
    std::vector<ColumnMark> spans;
    for (std::size_t c = 0; c < rows.size(); ++c) {
        if (!rows[c].spanned) continue;
        for (std::size_t i = 0; i < rows[c].run_count; ++i) {
            const Rows& run = rows[c].runs[i];
            spans.push_back({grid.edge(c), grid.edge(c + 1), static_cast<double>(grid.value(run.bottom)),
                             static_cast<double>(grid.value(run.top)), MarkKind::Span});
        }
    }
    if (spans.empty()) return;
    std::vector<ColumnMark> all(curve.marks.size() + spans.size());
    std::merge(curve.marks.begin(), curve.marks.end(), spans.begin(), spans.end(), all.begin(),
               [](const ColumnMark& p, const ColumnMark& q) { return p.x_lo < q.x_lo; });
    curve.marks = std::move(all);
}

} // namespace calc::plot
