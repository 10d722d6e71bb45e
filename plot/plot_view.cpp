/**
 * @file plot_view.cpp
 * @brief Pixel mapping and navigation of a plot view, safe over the whole
 *        range of doubles.
 */
#include "plot_view.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <utility>

namespace calc::plot {

namespace {

/// The largest finite double, as the bound every view stays within.
constexpr long double kLargest = DBL_MAX;
/// The widest axis: from -DBL_MAX to DBL_MAX.
constexpr long double kWidest = 2.0L * kLargest;

/** @brief What one key does: a zoom about the centre, then a pan. */
struct KeyAction {
    PlotKey key;
    double zoom;  ///< Zoom factor of both axes (1: none).
    double pan_x; ///< Shift of the x axis, as a share of its span.
    double pan_y; ///< Shift of the y axis, as a share of its span.
};

/// A key zooms by this factor, a little more than a wheel notch.
constexpr double kKeyZoom = 1.5;
/// An arrow key pans by this share of the view.
constexpr double kKeyPan = 0.1;

/// What each key does.
constexpr std::array<KeyAction, 6> kKeyActions{{
    {PlotKey::ZoomIn, kKeyZoom, 0.0, 0.0},
    {PlotKey::ZoomOut, 1.0 / kKeyZoom, 0.0, 0.0},
    {PlotKey::PanLeft, 1.0, -kKeyPan, 0.0},
    {PlotKey::PanRight, 1.0, kKeyPan, 0.0},
    {PlotKey::PanUp, 1.0, 0.0, kKeyPan},
    {PlotKey::PanDown, 1.0, 0.0, -kKeyPan},
}};

/**
 * @brief Distance from a magnitude to the next larger double.
 * @param magnitude A non-negative value; at most DBL_MAX.
 * @return The gap, never below the smallest normal double (denormal steps
 *         are too coarse in relative terms to draw).
 */
long double gap_at(long double magnitude) {
    const double m = static_cast<double>(std::min(magnitude, kLargest));
    if (!(m >= DBL_MIN)) return DBL_MIN;  // also a not-a-number, which ilogb cannot take
    return std::ldexp(1.0L, std::ilogb(m) - (DBL_MANT_DIG - 1));
}

/**
 * @brief The narrowest span doubles can draw around a place.
 * @param magnitude The largest absolute value on the axis.
 */
long double narrowest(long double magnitude, double pixels) {
    return kMinUlpsPerPixel * static_cast<long double>(std::max(pixels, 1.0)) * gap_at(magnitude);
}

/**
 * @brief An axis from long double ends, made drawable (see clamp_view).
 */
Range clamp_axis(long double lo, long double hi, double pixels) {
    if (hi < lo) std::swap(lo, hi);
    long double width = std::min(hi - lo, kWidest);
    const long double centre = lo / 2 + hi / 2;
    // The limit depends on where the axis ends, which depends on the width:
    // one more round settles it, as the gap grows in steps.
    for (int round = 0; round < 2; ++round) {
        width = std::max(width, narrowest(std::fabs(centre) + width / 2, pixels));
    }
    width = std::min(width, kWidest);
    lo = centre - width / 2;
    hi = centre + width / 2;
    if (hi > kLargest) {
        hi = kLargest;
        lo = std::max(hi - width, -kLargest);
    }
    if (lo < -kLargest) {
        lo = -kLargest;
        hi = std::min(lo + width, kLargest);
    }
    return Range{static_cast<double>(lo), static_cast<double>(hi)};
}

/**
 * @brief One axis of a given width with a value at a share of its way from lo to hi.
 * @param share Where the value lies: 0 at lo, 1 at hi.
 * @param width The width, made drawable here.
 * @param pixels Pixels along the axis.
 */
Range axis_through(long double anchor, long double share, long double width, double pixels) {
    width = std::clamp(width, narrowest(std::fabs(anchor) + width, pixels), kWidest);
    const long double lo = anchor - share * width;
    return clamp_axis(lo, lo + width, pixels);
}

/** @brief Where a pixel position lies along the plot area: 0 at the view's lo end, 1 at hi. */
long double share_x(const PixelRect& area, double px) { return (px - static_cast<long double>(area.left)) / area.width; }
long double share_y(const PixelRect& area, double py) { return (area.bottom() - static_cast<long double>(py)) / area.height; }

/**
 * @brief Shifts one axis by a share of its span.
 * @param share The shift; positive moves towards larger values.
 * @return The new axis, stopped at the finite doubles.
 */
Range shift_axis(const Range& r, long double share, double pixels) {
    const long double shift = share * span(r);
    return clamp_axis(r.lo + shift, r.hi + shift, pixels);
}

} // namespace

double clamp_finite(long double v) { return static_cast<double>(std::clamp(v, -kLargest, kLargest)); }

long double span(const Range& r) {
    return static_cast<long double>(r.hi) - static_cast<long double>(r.lo);
}

Point to_pixel(const PlotView& view, const PixelRect& area, Point data) {
    const long double px = area.left + (data.x - static_cast<long double>(view.x.lo)) / span(view.x) * area.width;
    const long double py = area.bottom() - (data.y - static_cast<long double>(view.y.lo)) / span(view.y) * area.height;
    return Point{static_cast<double>(px), static_cast<double>(py)};
}

Point to_data(const PlotView& view, const PixelRect& area, Point pixel) {
    const long double x = view.x.lo + (pixel.x - static_cast<long double>(area.left)) / area.width * span(view.x);
    const long double y = view.y.lo + (area.bottom() - static_cast<long double>(pixel.y)) / area.height * span(view.y);
    return Point{clamp_finite(x), clamp_finite(y)};
}

PlotView clamp_view(const PlotView& view, const PixelRect& area) {
    return PlotView{clamp_axis(view.x.lo, view.x.hi, area.width), clamp_axis(view.y.lo, view.y.hi, area.height)};
}

PlotView zoom_about(const PlotView& view, const PixelRect& area, Point pixel, double factor_x, double factor_y) {
    // The pointer's share of the area is taken from its pixel, not from the
    // value under it read back: the same arithmetic as to_data(), so the value
    // lands on the very pixel it came from.
    const long double sx = share_x(area, pixel.x);
    const long double sy = share_y(area, pixel.y);
    return PlotView{axis_through(view.x.lo + sx * span(view.x), sx, span(view.x) / factor_x, area.width),
                    axis_through(view.y.lo + sy * span(view.y), sy, span(view.y) / factor_y, area.height)};
}

PlotView place_point(const PlotView& view, const PixelRect& area, Point pixel, Point data) {
    return PlotView{axis_through(data.x, share_x(area, pixel.x), span(view.x), area.width),
                    axis_through(data.y, share_y(area, pixel.y), span(view.y), area.height)};
}

PlotView pan_by(const PlotView& view, const PixelRect& area, double dx, double dy) {
    return PlotView{shift_axis(view.x, -static_cast<long double>(dx) / area.width, area.width),
                    shift_axis(view.y, static_cast<long double>(dy) / area.height, area.height)};
}

std::optional<PlotView> zoom_to_rect(const PlotView& view, const PixelRect& area, Point a, Point b) {
    const double x0 = std::clamp(std::min(a.x, b.x), area.left, area.right());
    const double x1 = std::clamp(std::max(a.x, b.x), area.left, area.right());
    const double y0 = std::clamp(std::min(a.y, b.y), area.top, area.bottom());
    const double y1 = std::clamp(std::max(a.y, b.y), area.top, area.bottom());
    if (x1 - x0 < kMinBandPixels || y1 - y0 < kMinBandPixels) return std::nullopt;
    const Point low = to_data(view, area, {x0, y1});
    const Point high = to_data(view, area, {x1, y0});
    return clamp_view(PlotView{{low.x, high.x}, {low.y, high.y}}, area);
}

bool zooms(PlotKey key) { return key == PlotKey::ZoomIn || key == PlotKey::ZoomOut; }

PlotView key_step(const PlotView& view, const PixelRect& area, PlotKey key, std::optional<Point> about) {
    const auto action = std::find_if(kKeyActions.begin(), kKeyActions.end(),
                                     [key](const KeyAction& a) { return a.key == key; });
    if (action == kKeyActions.end()) return view;
    const Point at = about.value_or(Point{area.left + area.width / 2, area.top + area.height / 2});
    const PlotView zoomed = zoom_about(view, area, at, action->zoom, action->zoom);
    return PlotView{shift_axis(zoomed.x, action->pan_x, area.width), shift_axis(zoomed.y, action->pan_y, area.height)};
}

} // namespace calc::plot
