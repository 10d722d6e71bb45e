/**
 * @file plot_paint.cpp
 * @brief The cairo side of the plot: grid, axes, labels, the clipped curve
 *        and the overlay, drawn from a finished layout.
 */
#include "plot_paint.hpp"

#include "plot_columns.hpp"
#include "plot_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace calc::plot {

namespace {

/// The curve is clipped this many pixels (at scale 1) outside the plot area,
/// hidden under cairo's own clip, so cut ends get no visible caps.
constexpr double kClipMargin = 4.0;
/// Radius of the ring around a point of interest, at scale 1.
constexpr double kPointRadius = 3.5;
/// Width of that ring, at scale 1.
constexpr double kPointRing = 1.5;
/// Opacity of the marker's vertical guide line.
constexpr double kGuideAlpha = 0.55;
/// Dash pattern of the rubber band at scale 1: drawn, gap.
constexpr std::array<double, 2> kBandDash{4.0, 2.0};
/// Opacity of the rubber band's fill.
constexpr double kBandFillAlpha = 0.12;

/**
 * @brief A point in image pixels with the precision and range of long double.
 */
struct LongPoint {
    long double x;
    long double y;
};

void set_colour(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha);
}

/**
 * @brief Maps data points to pixels in long double, where nothing overflows.
 */
struct Transform {
    long double x_lo;     ///< View's left value.
    long double y_lo;     ///< View's bottom value.
    long double x_scale;  ///< Pixels per x unit.
    long double y_scale;  ///< Pixels per y unit.
    long double left;     ///< Plot area's left edge.
    long double bottom;   ///< Plot area's bottom edge.

    Transform(const PlotView& view, const PixelRect& area)
        : x_lo(view.x.lo), y_lo(view.y.lo), x_scale(area.width / span(view.x)),
          y_scale(area.height / span(view.y)), left(area.left), bottom(area.bottom()) {}

    [[nodiscard]] long double px(double x) const { return left + (x - x_lo) * x_scale; }
    [[nodiscard]] long double py(double y) const { return bottom - (y - y_lo) * y_scale; }
    [[nodiscard]] LongPoint at(double x, double y) const { return {px(x), py(y)}; }
};

/**
 * @brief Clips a segment to lo..hi along one coordinate, moving the outside end.
 * @details The cut point is interpolated from the end that stays, so it is
 *          exact even when the other end lies astronomically far away.
 * @param along The coordinate clipped.
 * @return False when nothing is left.
 */
bool clip_along(LongPoint& p, LongPoint& q, long double LongPoint::*along, long double LongPoint::*other,
                long double lo, long double hi) {
    if (p.*along >= lo && p.*along <= hi && q.*along >= lo && q.*along <= hi) return true;  // most segments
    for (const long double bound : {lo, hi}) {
        const auto keeps = [&](const LongPoint& v) { return bound == lo ? v.*along >= lo : v.*along <= hi; };
        const bool p_in = keeps(p);
        const bool q_in = keeps(q);
        if (!p_in && !q_in) return false;
        if (p_in && q_in) continue;
        LongPoint& out = p_in ? q : p;
        const LongPoint& in = p_in ? p : q;
        const long double t = (bound - in.*along) / (out.*along - in.*along);
        out.*other = in.*other + t * (out.*other - in.*other);
        out.*along = bound;
    }
    return true;
}

/**
 * @brief Hands the clipped curve to cairo, one stroke per unbroken piece, with
 *        points that no pixel could show dropped.
 * @details Near poles and jumps the bisection leaves thousands of points a
 *          fraction of a pixel apart. Stroked as they are, in one path, cairo
 *          spends tens of milliseconds on overlapping round joins; a point
 *          closer than kMinStep to the last one kept changes nothing visible.
 *          Each piece is stroked on its own, so its cost does not grow with
 *          the number of other pieces.
 */
class Polyline {
public:
    /** @brief Starts with no piece open. @param cr The context, with the stroke style set. */
    explicit Polyline(cairo_t* cr) : cr_(cr) {}

    /** @brief Adds a clipped segment; it continues the open piece when it starts where that ended. */
    void segment(const LongPoint& p, const LongPoint& q) {
        if (!open_ || p.x != end_.x || p.y != end_.y) {
            end();
            cairo_move_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
            kept_ = p;
            open_ = true;
        }
        end_ = q;
        pending_ = true;
        const long double dx = q.x - kept_.x;
        const long double dy = q.y - kept_.y;
        if (dx * dx + dy * dy >= kMinStep * kMinStep) put(q);
    }

    /** @brief A lone point, drawn as a dot (a round cap on a zero-length line). */
    void dot(const LongPoint& p) {
        end();
        cairo_move_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        cairo_line_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        ++in_path_;
    }

    /** @brief Closes the open piece: its last point is always drawn. */
    void end() {
        if (!open_) return;
        if (pending_) put(end_);
        open_ = false;
        if (in_path_ >= kStrokeBatch) flush();
    }

    /** @brief Strokes what the path holds. */
    void flush() {
        end();
        if (in_path_ > 0) cairo_stroke(cr_);
        in_path_ = 0;
    }

private:
    /// Points closer than this to the last point kept are left out, in pixels.
    static constexpr long double kMinStep = 0.25L;
    /// Pieces are stroked together until the path holds this many points.
    static constexpr int kStrokeBatch = 256;

    void put(const LongPoint& p) {
        cairo_line_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        kept_ = p;
        pending_ = false;
        ++in_path_;
    }

    cairo_t* cr_;
    bool open_ = false;    ///< A piece is being built.
    bool pending_ = false; ///< end_ has not been put yet.
    LongPoint kept_{};     ///< Last point put into the path.
    LongPoint end_{};      ///< Where the open piece ends now.
    int in_path_ = 0;      ///< Points in the path not yet stroked.
};

void paint_labels(cairo_t* cr, const FrameLayout& frame) {
    for (const LabelBox& box : frame.labels) {
        if (box.role == LabelRole::Note) {
            set_colour(cr, kNoteColour);
            text::draw_wrapped(cr, text::Font::Note, box.text, box.left, box.top, box.width, frame.scale);
            continue;
        }
        set_colour(cr, kTextColour);
        const text::Font font = box.role == LabelRole::Title ? text::Font::Title : text::Font::Label;
        text::draw(cr, font, box.text, box.left, box.top, frame.scale);
    }
}

/** @brief Grid lines, zero lines, axes and tick marks. */
void paint_grid_and_axes(cairo_t* cr, const FrameLayout& L) {
    const PixelRect& a = L.area;
    const Transform tx(L.view, a);
    const double w = hairline_width(L.scale);
    const double tick = kTickLength * L.scale;
    // A line on whole pixel columns or rows is crisp; positions are clamped
    // into the area so a tick on an edge stays visible.
    const auto column = [&](double x) {
        return std::clamp(std::floor(static_cast<double>(tx.px(x))), a.left, a.right() - w) + w / 2;
    };
    const auto row = [&](double y) {
        return std::clamp(std::floor(static_cast<double>(tx.py(y))), a.top, a.bottom() - w) + w / 2;
    };
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    set_colour(cr, kGridColour);
    for (const double x : L.x_ticks.values) {
        cairo_move_to(cr, column(x), a.top);
        cairo_line_to(cr, column(x), a.bottom());
    }
    for (const double y : L.y_ticks.values) {
        cairo_move_to(cr, a.left, row(y));
        cairo_line_to(cr, a.right(), row(y));
    }
    cairo_stroke(cr);

    set_colour(cr, kZeroLineColour);
    if (L.view.x.lo < 0 && L.view.x.hi > 0) {
        cairo_move_to(cr, column(0), a.top);
        cairo_line_to(cr, column(0), a.bottom());
    }
    if (L.view.y.lo < 0 && L.view.y.hi > 0) {
        cairo_move_to(cr, a.left, row(0));
        cairo_line_to(cr, a.right(), row(0));
    }
    cairo_stroke(cr);

    // The axes lie just outside the area: left of its first column, below its last row.
    set_colour(cr, kAxisColour);
    cairo_move_to(cr, a.left - w / 2, a.top);
    cairo_line_to(cr, a.left - w / 2, a.bottom() + w);
    cairo_move_to(cr, a.left - w, a.bottom() + w / 2);
    cairo_line_to(cr, a.right(), a.bottom() + w / 2);
    for (const double x : L.x_ticks.values) {
        cairo_move_to(cr, column(x), a.bottom() + w);
        cairo_line_to(cr, column(x), a.bottom() + w + tick);
    }
    for (const double y : L.y_ticks.values) {
        cairo_move_to(cr, a.left - w, row(y));
        cairo_line_to(cr, a.left - w - tick, row(y));
    }
    cairo_stroke(cr);
}

/** @brief The stroke style of the curve, set on the target. */
void set_curve_style(cairo_t* cr, double scale) {
    set_colour(cr, kCurveColour);
    cairo_set_line_width(cr, kCurveWidth * scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

/**
 * @brief The curve, clipped to the plot area in long double before cairo sees it.
 * @details Columns with a Span mark are left out: the mark's bar stands for
 *          the curve's pieces there.
 */
void paint_curve(cairo_t* cr, const FrameLayout& L, const Curve& curve) {
    const PixelRect& a = L.area;
    const Transform tx(L.view, a);
    const long double margin = kClipMargin * L.scale;
    const long double x_lo = a.left - margin;
    const long double x_hi = a.right() + margin;
    const long double y_lo = a.top - margin;
    const long double y_hi = a.bottom() + margin;
    cairo_save(cr);
    cairo_rectangle(cr, a.left, a.top, a.width, a.height);
    cairo_clip(cr);
    set_curve_style(cr, L.scale);

    const ColumnGrid grid(L.view, a);
    std::vector<bool> spanned;
    for (const ColumnMark& m : curve.marks) {
        if (m.kind != MarkKind::Span) continue;
        spanned.resize(grid.count());
        spanned[grid.column_of(m.x_lo)] = true;
    }
    Polyline line(cr);
    const auto draw = [&](LongPoint p, LongPoint q) {
        if (clip_along(p, q, &LongPoint::y, &LongPoint::x, y_lo, y_hi) &&
            clip_along(p, q, &LongPoint::x, &LongPoint::y, x_lo, x_hi)) {
            line.segment(p, q);
        } else {
            line.end();
        }
    };
    // A segment's parts over runs of columns that are not spanned.
    const auto segment = [&](double x0, double y0, double x1, double y1) {
        const LongPoint p = tx.at(x0, y0);
        const LongPoint q = tx.at(x1, y1);
        if (spanned.empty()) return draw(p, q);
        const std::size_t last = grid.column_of(x1);
        for (std::size_t c = grid.column_of(x0); c <= last; ++c) {
            if (spanned[c]) {
                line.end();
                continue;
            }
            const std::size_t first = c;
            while (c < last && !spanned[c + 1]) ++c;
            LongPoint from = p;
            LongPoint to = q;
            if (clip_along(from, to, &LongPoint::x, &LongPoint::y, tx.px(std::max(x0, grid.edge(first))),
                           tx.px(std::min(x1, grid.edge(c + 1))))) {
                draw(from, to);
            }
        }
    };
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    const auto finite = [&](std::size_t i) {
        return i < n && std::isfinite(curve.ys[i]) && std::isfinite(curve.xs[i]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!finite(i)) {
            line.end();
            continue;
        }
        if (i > 0 && finite(i - 1)) {
            segment(curve.xs[i - 1], curve.ys[i - 1], curve.xs[i], curve.ys[i]);
        } else if (!finite(i + 1) && (spanned.empty() || !spanned[grid.column_of(curve.xs[i])])) {
            const LongPoint here = tx.at(curve.xs[i], curve.ys[i]);
            if (here.x >= x_lo && here.x <= x_hi && here.y >= y_lo && here.y <= y_hi) line.dot(here);
        }
    }
    line.flush();
    cairo_restore(cr);
}

/** @brief A box of whole pixels: columns [left, right), rows [top, bottom). */
struct PixelBox {
    int left;
    int top;
    int right;
    int bottom;
};

/**
 * @brief Fills boxes of whole pixels with one opaque colour.
 * @details A column dense with breaks is a bar one pixel wide, and a fast wave
 *          has thousands: in one cairo path cairo sorts their edges against
 *          each other, and filled one by one they touch a cache line per pixel
 *          (12 and 9 ms at 1920 x 1080). Written into the image row by row the
 *          same pixels take under 2 ms. Where the target is not an
 *          image in pixel units, cairo fills them one by one.
 */
void fill_boxes(cairo_t* cr, std::vector<PixelBox>& boxes, Rgb colour) {
    if (boxes.empty()) return;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double dx = 0;
    double dy = 0;
    cairo_surface_get_device_offset(target, &dx, &dy);
    const bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
                       (cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32 ||
                        cairo_image_surface_get_format(target) == CAIRO_FORMAT_RGB24);
    const bool pixel_units = m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0 && dx == 0 &&
                             dy == 0;
    if (!image || !pixel_units) {
        set_colour(cr, colour);
        for (const PixelBox& b : boxes) {
            cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
            cairo_fill(cr);
        }
        return;
    }
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    std::erase_if(boxes, [&](PixelBox& b) {
        b = {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, width), std::min(b.bottom, height)};
        return b.left >= b.right || b.top >= b.bottom;
    });
    if (boxes.empty()) return;
    std::sort(boxes.begin(), boxes.end(), [](const PixelBox& p, const PixelBox& q) { return p.top < q.top; });
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const std::uint32_t pixel = 0xFF000000U | static_cast<std::uint32_t>(colour.red) << 16U |
                                static_cast<std::uint32_t>(colour.green) << 8U | colour.blue;
    int left = width;
    int right = 0;
    int bottom = 0;
    for (const PixelBox& b : boxes) {
        left = std::min(left, b.left), right = std::max(right, b.right), bottom = std::max(bottom, b.bottom);
    }
    const int top = boxes.front().top;
    std::vector<PixelBox> open;  // the boxes over the current row
    auto next = boxes.begin();
    for (int y = top; y < bottom; ++y) {
        for (; next != boxes.end() && next->top == y; ++next) open.push_back(*next);
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::size_t i = 0; i < open.size();) {
            if (open[i].bottom <= y) {
                open[i] = open.back();
                open.pop_back();
                continue;
            }
            std::fill(row + open[i].left, row + open[i].right, pixel);
            ++i;
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
}

/**
 * @brief The columns' marks of one layer: under everything of the curve, a
 *        light shade over rows not proven; over it, a bar down each column
 *        with a Span mark and a stroke in the curve's style down each with a
 *        Proven one.
 * @details Bars are whole pixels wide and high, filled without anti-aliasing
 *          work: a view of bars in every column paints quickly.
 * @param shades Whether the shades are painted, or the bars and strokes.
 */
void paint_marks(cairo_t* cr, const FrameLayout& L, const Curve& curve, bool shades) {
    const PixelRect& a = L.area;
    const Transform tx(L.view, a);
    const long double margin = kClipMargin * L.scale;
    const auto clip_row = [&](long double row) { return std::clamp(row, a.top - margin, a.bottom() + margin); };
    const auto rectangle = [&](const ColumnMark& m) {
        const long double left = tx.px(m.x_lo);
        const long double top = clip_row(tx.py(m.y_hi));
        cairo_rectangle(cr, static_cast<double>(left), static_cast<double>(top),
                        static_cast<double>(tx.px(m.x_hi) - left),
                        static_cast<double>(std::max(clip_row(tx.py(m.y_lo)) - top, 1.0L)));
    };
    cairo_save(cr);
    cairo_rectangle(cr, a.left, a.top, a.width, a.height);
    cairo_clip(cr);
    if (shades) {
        for (const ColumnMark& m : curve.marks) {
            if (m.kind == MarkKind::Unproven) rectangle(m);
        }
        set_colour(cr, kCurveColour, kUnprovenAlpha);
        cairo_fill(cr);
    } else {
        // The bars within the plot area, on whole pixels as the area is.
        std::vector<PixelBox> bars;
        for (const ColumnMark& m : curve.marks) {
            if (m.kind != MarkKind::Span) continue;
            const long double top = std::floor(clip_row(tx.py(m.y_hi)));
            const long double bottom = std::max(std::ceil(clip_row(tx.py(m.y_lo))), top + 1);
            bars.push_back({static_cast<int>(std::max(std::round(tx.px(m.x_lo)), static_cast<long double>(a.left))),
                            static_cast<int>(std::max(top, static_cast<long double>(a.top))),
                            static_cast<int>(std::min(std::round(tx.px(m.x_hi)), static_cast<long double>(a.right()))),
                            static_cast<int>(std::min(bottom, static_cast<long double>(a.bottom())))});
        }
        fill_boxes(cr, bars, kCurveColour);
        set_curve_style(cr, L.scale);
        for (const ColumnMark& m : curve.marks) {
            if (m.kind != MarkKind::Proven) continue;
            const long double centre = (tx.px(m.x_lo) + tx.px(m.x_hi)) / 2;
            cairo_move_to(cr, static_cast<double>(centre), static_cast<double>(clip_row(tx.py(m.y_hi))));
            cairo_line_to(cr, static_cast<double>(centre), static_cast<double>(clip_row(tx.py(m.y_lo))));
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

/** @brief Hollow rings at the points of interest that lie in the plot area. */
void paint_points(cairo_t* cr, const FrameLayout& L, std::span<const PointOfInterest> points) {
    const PixelRect& a = L.area;
    const Transform tx(L.view, a);
    cairo_save(cr);
    cairo_rectangle(cr, a.left, a.top, a.width, a.height);
    cairo_clip(cr);
    set_colour(cr, theme::kPointMark);
    cairo_set_line_width(cr, kPointRing * L.scale);
    for (const PointOfInterest& p : points) {
        const LongPoint at = tx.at(p.x, p.y);
        if (!a.contains({static_cast<double>(at.x), static_cast<double>(at.y)})) continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, static_cast<double>(at.x), static_cast<double>(at.y), kPointRadius * L.scale, 0,
                  2 * std::numbers::pi);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paint_marker(cairo_t* cr, const FrameLayout& frame, const MarkerPlace& m) {
    const PixelRect& a = frame.area;
    const double w = hairline_width(frame.scale);
    set_colour(cr, kAxisColour, kGuideAlpha);
    cairo_set_line_width(cr, w);
    cairo_move_to(cr, m.guide_x, a.top);
    cairo_line_to(cr, m.guide_x, a.bottom());
    cairo_stroke(cr);
    if (m.dot) {
        cairo_arc(cr, m.dot->x, m.dot->y, kMarkerRadius * frame.scale, 0, 2 * std::numbers::pi);
        set_colour(cr, kCurveColour);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, kMarkerRing * frame.scale);
        set_colour(cr, kTextColour);
        cairo_stroke(cr);
    }
    if (m.readout) {
        const LabelBox& box = *m.readout;
        cairo_rectangle(cr, box.left + w / 2, box.top + w / 2, box.width - w, box.height - w);
        set_colour(cr, kReadoutBoxColour);
        cairo_fill_preserve(cr);
        set_colour(cr, kGridColour);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
        set_colour(cr, kTextColour);
        const double pad = kReadoutPad * frame.scale;
        text::draw(cr, text::Font::Label, box.text, box.left + pad, box.top + pad, frame.scale);
    }
}

void paint_band(cairo_t* cr, const FrameLayout& frame, const BandPlace& b) {
    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    set_colour(cr, kBandColour, kBandFillAlpha);
    cairo_fill_preserve(cr);
    set_colour(cr, kBandColour);
    cairo_set_line_width(cr, hairline_width(frame.scale));
    const std::array<double, 2> dash{kBandDash[0] * frame.scale, kBandDash[1] * frame.scale};
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
    cairo_stroke(cr);
}

} // namespace

void paint_frame(cairo_t* cr, const FrameLayout& frame, const Curve& curve, std::span<const PointOfInterest> points) {
    cairo_save(cr);
    // Every pixel is filled once: on a large window a second coat of the plot
    // area is much of what the X server does for a frame. The area lies on
    // whole pixels, so the two fills meet without a seam.
    cairo_rectangle(cr, 0, 0, frame.width, frame.height);
    if (frame.has_plot) {
        const PixelRect& a = frame.area;
        cairo_rectangle(cr, a.left, a.top, a.width, a.height);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        set_colour(cr, kOuterColour);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        set_colour(cr, kPlotColour);
        cairo_rectangle(cr, a.left, a.top, a.width, a.height);
        cairo_fill(cr);
        paint_grid_and_axes(cr, frame);
    } else {
        set_colour(cr, kOuterColour);
        cairo_fill(cr);
    }
    paint_labels(cr, frame);
    if (frame.has_plot) {
        // Under the curve, which they must not hide.
        paint_marks(cr, frame, curve, true);
        paint_points(cr, frame, points);
        paint_curve(cr, frame, curve);
        paint_marks(cr, frame, curve, false);
    }
    cairo_restore(cr);
}

void paint_overlay(cairo_t* cr, const FrameLayout& frame, const Overlay& overlay) {
    const OverlayPlaces places = place_overlay(frame, overlay);
    if (!places.marker && !places.band) return;
    cairo_save(cr);
    const PixelRect& a = frame.area;
    cairo_rectangle(cr, a.left, a.top, a.width, a.height);
    cairo_clip(cr);
    if (places.band) paint_band(cr, frame, *places.band);
    if (places.marker) paint_marker(cr, frame, *places.marker);
    cairo_restore(cr);
}

} // namespace calc::plot
