/**
 * @file plot_placement.hpp
 * @brief Where a new plot window opens and how large: beside the calculator,
 *        shrunk when a side has room only for a smaller window, never over its
 *        display row, and a step apart from the plots before it.
 * @details Plain rectangle arithmetic, free of Tk, so it is tested without a display.
 */
#pragma once

namespace calc::plot {

/** @brief A window's outer rectangle on the screen, in pixels. */
struct ScreenRect {
    int x;       ///< Left edge.
    int y;       ///< Top edge.
    int width;
    int height;

    /** @return x + width */
    [[nodiscard]] constexpr int right() const { return x + width; }
    /** @return y + height */
    [[nodiscard]] constexpr int bottom() const { return y + height; }
    /** @brief Equal position and size. */
    friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/** @brief A window's size in pixels. */
struct WindowSize {
    int width;
    int height;

    /** @brief Equal width and height. */
    friend constexpr bool operator==(const WindowSize&, const WindowSize&) = default;
};

/** @brief What a window manager's frame adds on each side of a window, in pixels. */
struct FrameExtents {
    int left = 0;    ///< Border on the left.
    int right = 0;   ///< Border on the right.
    int top = 0;     ///< Title bar and border above.
    int bottom = 0;  ///< Border below.
};

/** @brief The screen as a new plot finds it. */
struct Desktop {
    ScreenRect screen;       ///< The area windows may cover: the screen less any panels.
    ScreenRect calculator;   ///< The calculator's frame, decorations included.
    int display_row_bottom;  ///< Screen y where the calculator's display row ends; no plot reaches above it.
};

/** @brief The sizes a plot window may take. */
struct PlotWindowSizes {
    WindowSize preferred;  ///< The size it opens with where there is room, without decorations.
    WindowSize minimum;    ///< The smallest size it may be given, without decorations.
    FrameExtents frame;    ///< The decorations the window manager will put around it.
    double scale = 1.0;    ///< The windows' growth for the screen: the gap and the cascade's step grow with it.
};

/** @brief Where a plot window went relative to the calculator. */
enum class PlotSide { Right, Left, Below, Above, OverKeys };

/** @brief The place and size of a new plot window. */
struct PlotPlacement {
    ScreenRect frame;   ///< Its outer rectangle, decorations included; the corner is where it is put.
    WindowSize window;  ///< Its own size, without decorations.
    PlotSide side;      ///< The side it went to; OverKeys when no side had room.
};

/** @brief Room left between the calculator and a plot beside it, at scale 1. */
inline constexpr int kPlacementGap = 12;
/** @brief Each further plot opens at least this much further along its side than the one before, at scale 1. */
inline constexpr int kCascadeStep = 28;
/** @brief After this many places the cascade starts again at the first. */
inline constexpr int kCascadeLength = 8;

/**
 * @brief Room left between the calculator and a plot beside it.
 * @param scale the windows' growth for the screen
 * @return kPlacementGap grown with the windows, in whole pixels
 */
int placement_gap(double scale);

/**
 * @brief How far each further plot opens from the one before: far enough that
 *        the earlier one's title bar shows whole.
 * @param sizes the plot's frame and scale
 * @return kCascadeStep grown with the windows, or the frame's top where that is more
 */
int cascade_step(const PlotWindowSizes& sizes);

/**
 * @brief Area two rectangles share.
 * @return the area of their intersection, 0 when they do not meet
 */
long overlap_area(const ScreenRect& a, const ScreenRect& b);

/**
 * @brief The place and size of a new plot window.
 * @details The sides are tried in the order right, left, below, above: the
 *          first where the preferred size fits, with its frame, between the
 *          calculator and the screen's edge wins; when none has room for it,
 *          the first where a smaller window fits, shrunk keeping its aspect to
 *          the largest size that side holds but never below the minimum. Only
 *          when no side holds the minimum size does the plot cover the
 *          calculator: at the minimum size, below the display row, in the corner
 *          of that area that covers the least of the calculator.
 *
 *          The n-th plot open at once moves n steps of cascade_step() from the
 *          first place, away from the calculator and down (up above it), each
 *          direction only as far as its side reaches; when neither direction
 *          can go further, or after kCascadeLength places, it starts again at
 *          the first place.
 * @param desktop the screen and the calculator on it
 * @param sizes the plot window's sizes and frame
 * @param already_open how many plot windows are open already
 * @return its frame and its size
 */
PlotPlacement place_plot_window(const Desktop& desktop, const PlotWindowSizes& sizes, int already_open);

}  // namespace calc::plot
