/**
 * @file plot_placement.cpp
 * @brief Placement of plot windows beside the calculator.
 */
#include "plot_placement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace calc::plot {
namespace {

/** @brief A side of the calculator: where plots may go there and how they cascade. */
struct Side {
    PlotSide side;
    /** The area the side offers on the screen, a gap away from the calculator; it may be empty. */
    ScreenRect (*area)(const Desktop& d, int gap);
    /** Where the first plot's frame of the given outer size goes in that area. */
    ScreenRect (*first)(const Desktop& d, const ScreenRect& area, int width, int height);
    int step_x;  ///< Cascade direction across: +1 right, -1 left.
    int step_y;  ///< Cascade direction down the screen: +1 down, -1 up.
};

int clamp_to(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Beside the calculator a plot lines up with its top (left of it: with its left
// edge), moved only as far as it must to stay in the side's area.
constexpr std::array<Side, 4> kSides{{
    {PlotSide::Right,
     [](const Desktop& d, int gap) {
         const int x = d.calculator.right() + gap;
         return ScreenRect{x, d.screen.y, d.screen.right() - x, d.screen.height};
     },
     [](const Desktop& d, const ScreenRect& a, int w, int h) {
         return ScreenRect{a.x, clamp_to(d.calculator.y, a.y, a.bottom() - h), w, h};
     },
     +1, +1},
    {PlotSide::Left,
     [](const Desktop& d, int gap) {
         return ScreenRect{d.screen.x, d.screen.y, d.calculator.x - gap - d.screen.x, d.screen.height};
     },
     [](const Desktop& d, const ScreenRect& a, int w, int h) {
         return ScreenRect{a.right() - w, clamp_to(d.calculator.y, a.y, a.bottom() - h), w, h};
     },
     -1, +1},
    {PlotSide::Below,
     [](const Desktop& d, int gap) {
         const int y = d.calculator.bottom() + gap;
         return ScreenRect{d.screen.x, y, d.screen.width, d.screen.bottom() - y};
     },
     [](const Desktop& d, const ScreenRect& a, int w, int h) {
         return ScreenRect{clamp_to(d.calculator.x, a.x, a.right() - w), a.y, w, h};
     },
     +1, +1},
    {PlotSide::Above,
     [](const Desktop& d, int gap) {
         return ScreenRect{d.screen.x, d.screen.y, d.screen.width, d.calculator.y - gap - d.screen.y};
     },
     [](const Desktop& d, const ScreenRect& a, int w, int h) {
         return ScreenRect{clamp_to(d.calculator.x, a.x, a.right() - w), a.bottom() - h, w, h};
     },
     +1, -1},
}};

WindowSize outer(WindowSize s, const FrameExtents& f) {
    return {s.width + f.left + f.right, s.height + f.top + f.bottom};
}

/**
 * @brief The largest window no larger than the preferred size (which is at
 *        least the minimum), of the same aspect, whose frame fits an area;
 *        none when not even the minimum does.
 */
std::optional<WindowSize> largest_fitting(const PlotWindowSizes& sizes, const ScreenRect& area) {
    const WindowSize room{area.width - sizes.frame.left - sizes.frame.right,
                          area.height - sizes.frame.top - sizes.frame.bottom};
    const WindowSize min = sizes.minimum;
    const WindowSize pref = sizes.preferred;
    if (room.width < min.width || room.height < min.height) return std::nullopt;
    if (room.width >= pref.width && room.height >= pref.height) return pref;
    // Whole pixels: the side that limits keeps all its room, the other is rounded down.
    WindowSize s = room;
    if (static_cast<long>(room.width) * pref.height <= static_cast<long>(room.height) * pref.width) {
        s.height = static_cast<int>(static_cast<long>(pref.height) * room.width / pref.width);
    } else {
        s.width = static_cast<int>(static_cast<long>(pref.width) * room.height / pref.height);
    }
    // The minimum is not of the same aspect (the window's bar keeps its height),
    // so near it one side stops shrinking; the room check above keeps it fitting.
    return WindowSize{std::max(min.width, s.width), std::max(min.height, s.height)};
}

/**
 * @brief The n-th place of a cascade from a first place, kept inside an area.
 * @details Each direction goes only as far as the area lets it; the cascade
 *          starts again once neither can go further, so no two places of one
 *          round are the same.
 */
ScreenRect cascade(ScreenRect first, const ScreenRect& area, int step_x, int step_y, int step, int n) {
    const int slack_x = std::max(0, step_x > 0 ? area.right() - first.right() : first.x - area.x);
    const int slack_y = std::max(0, step_y > 0 ? area.bottom() - first.bottom() : first.y - area.y);
    const int places = std::min(kCascadeLength, 1 + std::max(slack_x, slack_y) / step);
    const int steps = (std::max(0, n) % places) * step;
    first.x += step_x * std::min(steps, slack_x);
    first.y += step_y * std::min(steps, slack_y);
    return first;
}

/**
 * @brief No side has room: the minimum size below the display row, in the
 *        corner of that area that covers the least of the calculator.
 */
PlotPlacement over_keys(const Desktop& d, const PlotWindowSizes& sizes, int n) {
    const WindowSize size = outer(sizes.minimum, sizes.frame);
    const int top = std::max(d.display_row_bottom, d.screen.y);
    const ScreenRect area{d.screen.x, top, d.screen.width, d.screen.bottom() - top};
    // A screen too small even for that keeps the window's top left corner on it.
    const int left_x = d.screen.x;
    const int right_x = std::max(left_x, d.screen.right() - size.width);
    const int low_y = std::max(d.screen.y, d.screen.bottom() - size.height);
    const int high_y = std::min(top, low_y);
    struct Corner {
        int x, y, step_x, step_y;
    };
    // Each cascades away from its corner.
    const std::array<Corner, 4> corners{{
        {left_x, high_y, +1, +1},
        {right_x, high_y, -1, +1},
        {left_x, low_y, +1, -1},
        {right_x, low_y, -1, -1},
    }};
    const auto rect = [&](const Corner& c) { return ScreenRect{c.x, c.y, size.width, size.height}; };
    const Corner* best = &corners[0];
    for (const Corner& c : corners) {
        if (overlap_area(rect(c), d.calculator) < overlap_area(rect(*best), d.calculator)) best = &c;
    }
    return {cascade(rect(*best), area, best->step_x, best->step_y, cascade_step(sizes), n), sizes.minimum,
            PlotSide::OverKeys};
}

int scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * std::max(scale, 1.0))); }

}  // namespace

int placement_gap(double scale) { return scaled(kPlacementGap, scale); }

int cascade_step(const PlotWindowSizes& sizes) {
    return std::max(scaled(kCascadeStep, sizes.scale), sizes.frame.top);
}

long overlap_area(const ScreenRect& a, const ScreenRect& b) {
    const long w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const long h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

PlotPlacement place_plot_window(const Desktop& desktop, const PlotWindowSizes& requested, int already_open) {
    PlotWindowSizes sizes = requested;
    sizes.preferred = {std::max(sizes.preferred.width, sizes.minimum.width),
                       std::max(sizes.preferred.height, sizes.minimum.height)};
    // The preferred size on the first side that holds it, else the first side that holds a smaller one.
    const int gap = placement_gap(sizes.scale);
    const Side* chosen = nullptr;
    WindowSize size{};
    for (const Side& side : kSides) {
        const std::optional<WindowSize> fits = largest_fitting(sizes, side.area(desktop, gap));
        if (!fits) continue;
        if (chosen == nullptr) {
            chosen = &side;
            size = *fits;
        }
        if (*fits == sizes.preferred) {
            chosen = &side;
            size = *fits;
            break;
        }
    }
    if (chosen == nullptr) return over_keys(desktop, sizes, already_open);
    const ScreenRect area = chosen->area(desktop, gap);
    const WindowSize frame = outer(size, sizes.frame);
    const ScreenRect first = chosen->first(desktop, area, frame.width, frame.height);
    return {cascade(first, area, chosen->step_x, chosen->step_y, cascade_step(sizes), already_open), size,
            chosen->side};
}

}  // namespace calc::plot
