/**
 * @file window_probe.hpp
 * @brief What the window tests read back from a running Tk application.
 */
#pragma once

#include "tcl_call.hpp"

#include <sstream>
#include <string>
#include <vector>

/**
 * @brief Paths of the top-level windows besides the main one (the plot windows).
 * @param interp the application's interpreter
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
