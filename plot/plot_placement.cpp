/**
 * @file plot_placement.cpp
 * @brief Placement of plot windows beside the calculator.
 */
#include "plot_placement.hpp"

#include <algorithm>
#include <array>

namespace calc::plot {
namespace {

/**
 * @brief A rectangle moved as little as possible to lie on the screen.
 * @param r the rectangle
 * @param screen_width the screen's width
 * @param screen_height the screen's height
 * @return r moved onto the screen (its top left corner kept on it when r is larger)
 */
ScreenRect on_screen(ScreenRect r, int screen_width, int screen_height) {
    r.x = std::max(0, std::min(r.x, screen_width - r.width));
    r.y = std::max(0, std::min(r.y, screen_height - r.height));
    return r;
}

/** @brief One side of the calculator: where a plot goes there, with its cascade step. */
struct Side {
    ScreenRect (*at)(const ScreenRect& calculator, int width, int height, int step);
};

/** @brief The sides in the order they are tried; the step moves away from the calculator and down. */
constexpr std::array<Side, 4> kSides{{
    {[](const ScreenRect& c, int w, int h, int s) { return ScreenRect{c.right() + kPlacementGap + s, c.y + s, w, h}; }},
    {[](const ScreenRect& c, int w, int h, int s) { return ScreenRect{c.x - kPlacementGap - w - s, c.y + s, w, h}; }},
    {[](const ScreenRect& c, int w, int h, int s) { return ScreenRect{c.x + s, c.bottom() + kPlacementGap + s, w, h}; }},
    {[](const ScreenRect& c, int w, int h, int s) { return ScreenRect{c.x + s, c.y - kPlacementGap - h - s, w, h}; }},
}};

}  // namespace

long overlap_area(const ScreenRect& a, const ScreenRect& b) {
    const long w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const long h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

ScreenRect place_plot_window(const ScreenRect& calculator, int width, int height, int screen_width,
                             int screen_height, int already_open) {
    const int step = kCascadeStep * (std::max(0, already_open) % kCascadeLength);
    for (const Side& side : kSides) {
        // With its cascade step if that still leaves the calculator free, else without.
        for (const int s : {step, 0}) {
            const ScreenRect r = on_screen(side.at(calculator, width, height, s), screen_width, screen_height);
            if (overlap_area(r, calculator) == 0) return r;
        }
    }
    // No side has room: the corner that hides the least of the calculator,
    // each further plot a step in from it.
    const int far_x = screen_width - width - step;
    const int far_y = screen_height - height - step;
    const std::array<ScreenRect, 4> corners{{
        {step, step, width, height},
        {far_x, step, width, height},
        {step, far_y, width, height},
        {far_x, far_y, width, height},
    }};
    ScreenRect best = on_screen(corners[0], screen_width, screen_height);
    for (const ScreenRect& corner : corners) {
        const ScreenRect r = on_screen(corner, screen_width, screen_height);
        if (overlap_area(r, calculator) < overlap_area(best, calculator)) best = r;
    }
    return best;
}

}  // namespace calc::plot
