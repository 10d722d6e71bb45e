/**
 * @file window_probe.hpp
 * @brief What the window tests read back from a running Tk application.
 */
#pragma once

#include "tcl_call.hpp"

#include <sstream>
#include <string>
#include <vector>

/** @brief A widget's rectangle in its toplevel, in pixels: [x, x + width) by [y, y + height). */
struct Box {
    int x, y, width, height;

    /** @brief Whether the two rectangles share a pixel. */
    bool overlaps(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    friend bool operator==(const Box&, const Box&) = default;
};

/** @brief Where a widget is now, as its toplevel holds it. */
inline Box box_of(Tcl_Interp* interp, const std::string& path) {
    const auto get = [&](const char* what) { return std::stoi(calc::tcl::call(interp, "winfo", what, path)); };
    const int top_x = std::stoi(calc::tcl::call(interp, "winfo", "rootx", calc::tcl::call(interp, "winfo", "toplevel", path)));
    const int top_y = std::stoi(calc::tcl::call(interp, "winfo", "rooty", calc::tcl::call(interp, "winfo", "toplevel", path)));
    return {get("rootx") - top_x, get("rooty") - top_y, get("width"), get("height")};
}

/** @brief Paths of the calculator's keys, in the order they were made. */
inline std::vector<std::string> key_paths(Tcl_Interp* interp) {
    std::istringstream children(calc::tcl::call(interp, "winfo", "children", "."));
    std::vector<std::string> found;
    for (std::string path; children >> path;) {
        if (calc::tcl::call(interp, "winfo", "class", path) == "Button") found.push_back(path);
    }
    return found;
}

/**
 * @brief Paths of the top-level windows besides the main one (the plot windows).
 * @return their widget paths
 */
inline std::vector<std::string> plot_windows(Tcl_Interp* interp) {
    std::istringstream children(calc::tcl::call(interp, "winfo", "children", "."));
    std::vector<std::string> found;
    for (std::string path; children >> path;) {
        if (calc::tcl::call(interp, "winfo", "toplevel", path) == path) found.push_back(path);
    }
    return found;
}
