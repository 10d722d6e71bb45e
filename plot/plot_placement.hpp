/**
 * @file plot_placement.hpp
 * @brief Where a new plot window opens: beside the calculator, never over its
 *        keys when the screen has room, and a step apart from the plots before it.
 * @details Plain rectangle arithmetic, free of Tk, so it is tested without a display.
 */
#pragma once

namespace calc::plot {

/** @brief A window's outer rectangle on the screen, in pixels. */
struct ScreenRect {
    int x;       ///< Left edge.
    int y;       ///< Top edge.
    int width;   ///< Width.
    int height;  ///< Height.

    /** @return x + width */
    [[nodiscard]] constexpr int right() const { return x + width; }
    /** @return y + height */
    [[nodiscard]] constexpr int bottom() const { return y + height; }
};

/** @brief Room left between the calculator and a plot beside it. */
inline constexpr int kPlacementGap = 12;
/** @brief Each further plot opens this much lower and further out than the one before. */
inline constexpr int kCascadeStep = 28;
/** @brief After this many steps the cascade starts again at the first place. */
inline constexpr int kCascadeLength = 8;

/**
 * @brief Area two rectangles share.
 * @param a one rectangle
 * @param b the other
 * @return the area of their intersection, 0 when they do not meet
 */
long overlap_area(const ScreenRect& a, const ScreenRect& b);

/**
 * @brief The place of a new plot window.
 * @details Tries the right of the calculator, then its left, then below it,
 *          then above it, each kept on the screen; the first that does not
 *          cover the calculator wins. When none fits, the screen corner that
 *          covers the least of the calculator is taken (a step in from it for
 *          each plot already open). The n-th plot open at
 *          once is moved n steps of kCascadeStep away from the calculator
 *          and down, so plots never lie exactly on each other, unless that
 *          step would cover the calculator.
 * @param calculator the calculator window's outer rectangle
 * @param width the plot window's outer width
 * @param height the plot window's outer height
 * @param screen_width the screen's width
 * @param screen_height the screen's height
 * @param already_open how many plot windows are open already
 * @return the plot window's outer rectangle
 */
ScreenRect place_plot_window(const ScreenRect& calculator, int width, int height, int screen_width,
                             int screen_height, int already_open);

}  // namespace calc::plot
