/**
 * @file plot_session.cpp
 * @brief Events of a plot window turned into views, samples and frames.
 */
#include "plot_session.hpp"

#include "plot_readout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace calc::plot {

namespace {

bool finite_view(const PlotView& v) {
    return std::isfinite(v.x.lo) && std::isfinite(v.x.hi) && std::isfinite(v.y.lo) && std::isfinite(v.y.hi);
}

} // namespace

PlotSession::PlotSession(std::string formula, PlotFormula f, std::span<const double> xs,
                         std::span<const double> ys, int width, int height, double scale, WorkBudget budget)
    : formula_(std::move(formula)), f_(std::move(f)), budget_(budget), scale_(clamp_scale(scale)),
      size_(clamp_image_size(width, height, scale_)), home_(initial_view(xs, ys)) {
    if (!home_) {
        frame_ = lay_out_note(size_, formula_, scale_);
        return;
    }
    auto [view, frame] = settle(*home_, std::nullopt);
    Allowance allowance(budget_);
    curve_ = refine_curve(f_, xs, ys, view, frame.area, allowance);
    points_ = find_points(f_, curve_, view.x, allowance);
    frame_ = std::move(frame);
    home_ = view;
    view_ = view;
}

std::pair<PlotView, FrameLayout> PlotSession::settle(const PlotView& wanted, std::optional<Anchor> anchor) const {
    // The plot area depends on the y labels, hence on the view; the view's
    // limits depend on the area. A view is clamped before it is laid out (a
    // view with equal ends has no ticks to lay out), with the area of the frame
    // shown as the best guess, then once more with its own area. A zoom's
    // anchor is placed again over that area, which labels of another width
    // have moved: else the point under the pointer drifts a few pixels a notch.
    const bool same_size = frame_.width == size_.width && frame_.height == size_.height;
    const PixelRect guess = frame_.has_plot && same_size
                                ? frame_.area
                                : PixelRect{0, 0, static_cast<double>(size_.width), static_cast<double>(size_.height)};
    PlotView view = clamp_view(wanted, guess);
    const auto lay_out = [&](const PlotView& v) {
        // The frame shown is reused when nothing it depends on changed.
        if (frame_.has_plot && same_size && frame_.view == v) return frame_;
        return lay_out_frame(v, size_, formula_, scale_);
    };
    FrameLayout frame = lay_out(view);
    // Labels of the placed view may move the area back: a few rounds settle it.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        const PlotView settled = anchor ? place_point(view, frame.area, anchor->pixel, anchor->data)
                                        : clamp_view(view, frame.area);
        if (settled == view) break;
        view = settled;
        frame = lay_out(view);
    }
    return {view, std::move(frame)};
}

void PlotSession::go_to(const PlotView& wanted, bool force, std::optional<Anchor> anchor) {
    if (!home_ || !finite_view(wanted)) return;
    auto [view, frame] = settle(wanted, anchor);
    if (!force && view == view_) return;
    Allowance allowance(budget_);
    Curve curve = sample_view(f_, view, frame.area, allowance);
    FoundPoints points = find_points(f_, curve, view.x, allowance);
    view_ = view;
    curve_ = std::move(curve);
    points_ = std::move(points);
    frame_ = std::move(frame);
    overlay_.marker.reset();
    frame_changed();
}

const PlotRenderer& PlotSession::painted() const {
    if (!frame_painted_) {
        renderer_.draw(frame_, curve_, points());
        frame_painted_ = true;
        overlay_painted_ = false;
    }
    if (!overlay_painted_) {
        renderer_.set_overlay(overlay_);
        overlay_painted_ = true;
    }
    return renderer_;
}

void PlotSession::resize(int width, int height) {
    const ImageSize size = clamp_image_size(width, height, scale_);
    if (size == size_) return;
    size_ = size;
    if (!home_) {
        frame_ = lay_out_note(size_, formula_, scale_);
        frame_changed();
        return;
    }
    try {
        go_to(view_, true);
    } catch (...) {
        // The frame must have the window's new size: the curve as it was, laid out again.
        frame_ = lay_out_frame(view_, size_, formula_, scale_);
        frame_changed();
        throw;
    }
}

void PlotSession::wheel(Point pointer, double notches) {
    if (!home_) return;  // without a plot there is no view to move
    const double factor = std::pow(kWheelZoomStep, notches);
    go_to(zoom_about(view_, plot_area(), pointer, factor, factor), false, anchor_at(pointer));
}

void PlotSession::drag(double dx, double dy) {
    if (home_) go_to(pan_by(view_, plot_area(), dx, dy), false);
}

void PlotSession::set_band(const std::optional<Band>& band) {
    if (!home_) return;
    overlay_.band = band;
    overlay_painted_ = false;
}

bool PlotSession::zoom_to_band(Point a, Point b) {
    overlay_.band.reset();
    overlay_painted_ = false;
    const auto view = home_ ? zoom_to_rect(view_, plot_area(), a, b) : std::optional<PlotView>();
    if (!view) return false;
    go_to(*view, false);
    return true;
}

void PlotSession::key(PlotKey key, std::optional<Point> pointer) {
    if (!home_) return;
    const PixelRect area = plot_area();
    if (!zooms(key)) return go_to(key_step(view_, area, key), false);
    const Point centre{area.left + area.width / 2, area.top + area.height / 2};
    const Point about = pointer.value_or(centre);
    go_to(key_step(view_, area, key, about), false, anchor_at(about));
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
    Readout readout = near ? point_readout(*near) : trace_readout(f_.at, to_data(view_, area, pointer).x, view_, area);
    const auto over = [&](const Range& r) { return r.lo <= readout.x && readout.x <= r.hi; };
    if (!near && std::any_of(unproven().begin(), unproven().end(), over)) {
        readout.text += "   " + std::string(kUnprovenNote);
    }
    overlay_.marker = Marker{{readout.x, readout.fx}, readout_in_image ? readout.text : std::string()};
    overlay_painted_ = false;
    return readout.text;
}

const PointOfInterest* PlotSession::nearest_point(Point pointer) const {
    const PixelRect area = plot_area();
    const PointOfInterest* nearest = nullptr;
    double best = kSnapPixels * scale_;
    for (const PointOfInterest& p : points()) {
        const Point at = to_pixel(view_, area, {p.x, p.y});
        const double distance = std::hypot(at.x - pointer.x, at.y - pointer.y);
        if (area.contains(at) && distance <= best) nearest = &p, best = distance;
    }
    return nearest;
}

void PlotSession::end_trace() {
    if (!overlay_.marker) return;
    overlay_.marker.reset();
    overlay_painted_ = false;
}

} // namespace calc::plot
