/**
 * @file plot_session.cpp
 * @brief Events of a plot window turned into views, samples and frames.
 */
#include "plot_session.hpp"

#include "plot_readout.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace calc::plot {

namespace {

/**
 * @brief Whether two views are the same to the last bit.
 * @param a One view.
 * @param b The other.
 * @return True when equal.
 */
bool same_view(const PlotView& a, const PlotView& b) {
    return a.x.lo == b.x.lo && a.x.hi == b.x.hi && a.y.lo == b.y.lo && a.y.hi == b.y.hi;
}

} // namespace

PlotSession::PlotSession(std::string formula, PlotFunction f, std::span<const double> xs,
                         std::span<const double> ys, int width, int height)
    : formula_(std::move(formula)), f_(std::move(f)), renderer_(width, height), home_(initial_view(xs, ys)) {
    if (!home_) {
        renderer_.draw_note(formula_);
        return;
    }
    // The plot area depends on the y labels, hence on the view; the view's
    // limits depend on the area. The area of the clamped view is the one drawn.
    PlotView view = clamp_view(*home_, renderer_.layout(*home_, formula_).area);
    const PixelRect area = renderer_.layout(view, formula_).area;
    curve_ = refine_curve(f_, xs, ys, view, area);
    points_ = find_points(f_, curve_, view.x);
    renderer_.draw(view, formula_, curve_, points_);
    home_ = view;
    view_ = view;
}

void PlotSession::go_to(const PlotView& wanted, bool force) {
    if (!home_) return;
    PlotView view = clamp_view(wanted, renderer_.layout(wanted, formula_).area);
    if (!force && same_view(view, view_)) return;
    const PixelRect area = renderer_.layout(view, formula_).area;
    Curve curve = sample_view(f_, view, area);
    std::vector<PointOfInterest> points = find_points(f_, curve, view.x);
    renderer_.draw(view, formula_, curve, points);
    view_ = view;
    curve_ = std::move(curve);
    points_ = std::move(points);
    marker_.reset();
    refresh_overlay();
}

void PlotSession::refresh_overlay() { renderer_.set_overlay(marker_, band_); }

void PlotSession::resize(int width, int height) {
    const int old_width = renderer_.width();
    const int old_height = renderer_.height();
    renderer_.resize(width, height);
    if (renderer_.width() == old_width && renderer_.height() == old_height) return;
    if (!home_) {
        renderer_.draw_note(formula_);
        return;
    }
    try {
        go_to(view_, true);
    } catch (...) {
        // The image must have the window's new size: the curve as it was, redrawn.
        renderer_.draw(view_, formula_, curve_, points_);
        refresh_overlay();
        throw;
    }
}

void PlotSession::wheel(Point pointer, double notches) {
    if (!home_) return;  // without a plot there is no view to move
    const double factor = std::pow(kWheelZoomStep, notches);
    go_to(zoom_about(view_, plot_area(), pointer, factor, factor), false);
}

void PlotSession::drag(double dx, double dy) {
    if (home_) go_to(pan_by(view_, plot_area(), dx, dy), false);
}

void PlotSession::set_band(const std::optional<Band>& band) {
    if (!home_) return;
    band_ = band;
    refresh_overlay();
}

bool PlotSession::zoom_to_band(Point a, Point b) {
    band_.reset();
    const auto view = home_ ? zoom_to_rect(view_, plot_area(), a, b) : std::optional<PlotView>();
    if (!view) {
        refresh_overlay();
        return false;
    }
    go_to(*view, false);
    refresh_overlay();
    return true;
}

void PlotSession::key(PlotKey key) {
    if (home_) go_to(key_step(view_, plot_area(), key), false);
}

void PlotSession::reset() {
    if (home_) go_to(*home_, false);
}

void PlotSession::show(const PlotView& view) { go_to(view, false); }

std::optional<std::string> PlotSession::trace(Point pointer, bool readout_in_image) {
    const PixelRect area = plot_area();
    if (!home_ || !area.contains(pointer)) {
        end_trace();
        return std::nullopt;
    }
    const PointOfInterest* near = nearest_point(pointer);
    const Readout readout = near ? point_readout(*near) : trace_readout(f_, to_data(view_, area, pointer).x, view_, area);
    marker_ = Marker{{readout.x, readout.fx}, readout_in_image ? readout.text : std::string()};
    refresh_overlay();
    return readout.text;
}

const PointOfInterest* PlotSession::nearest_point(Point pointer) const {
    const PixelRect area = plot_area();
    const PointOfInterest* nearest = nullptr;
    double best = kSnapPixels;
    for (const PointOfInterest& p : points_) {
        const Point at = to_pixel(view_, area, {p.x, p.y});
        const double distance = std::hypot(at.x - pointer.x, at.y - pointer.y);
        if (area.contains(at) && distance <= best) nearest = &p, best = distance;
    }
    return nearest;
}

void PlotSession::end_trace() {
    if (!marker_) return;
    marker_.reset();
    refresh_overlay();
}

} // namespace calc::plot
