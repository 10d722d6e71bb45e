/**
 * @file plot_module.cpp
 * @brief Loads the plot windows' library on first use and calls through its table.
 */
#include "plot_module.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace calc {
namespace {

const PlotWindowCalls* loaded = nullptr;

/**
 * @brief The library's calls, loading it the first time.
 * @details Found like any library the program links: through its run path,
 *          which names the folder it is installed in. It is never unloaded,
 *          as Tcl holds its commands and event handlers until the end.
 * @exception std::runtime_error when it is missing or of another build
 */
const PlotWindowCalls& calls() {
    if (loaded != nullptr) return *loaded;
    void* library = dlopen(CALC_PLOT_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) throw std::runtime_error(std::string("cannot load the plot windows: ") + dlerror());
    const auto* table = static_cast<const PlotWindowCalls*>(dlsym(library, kPlotWindowCallsSymbol));
    if (table == nullptr || table->version != kPlotWindowCallsVersion) {
        throw std::runtime_error(std::string("cannot load the plot windows: ") + CALC_PLOT_MODULE +
                                 " is not of this build");
    }
    loaded = table;
    return *loaded;
}

}  // namespace

void show_plot(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys) {
    calls().show(interp, formula, f, xs, ys);
}

void prepare_plot_windows(Tcl_Interp* interp) {
    calls().prepare(interp);
}

std::optional<PlotWindowState> plot_window_state(Tcl_Interp* interp, const std::string& toplevel) {
    // Before the library is loaded no plot window exists.
    if (loaded == nullptr) return std::nullopt;
    return loaded->state(interp, toplevel);
}

}  // namespace calc
