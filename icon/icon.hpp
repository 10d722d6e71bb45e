/**
 * @file icon.hpp
 * @brief The program's icon, compiled in: the window manager shows it for the
 *        calculator and its plot windows without the program reading a file.
 */
#pragma once

#include <span>

namespace calc::icon {

/** @brief The icon rendered at one size. */
struct Png {
    int size;                              ///< width and height, in pixels
    std::span<const unsigned char> bytes;  ///< the PNG file
};

/** @brief The renderings a window carries, smallest first. */
std::span<const Png> window_icons();

}  // namespace calc::icon
