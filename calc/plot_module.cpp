/**
 * @file plot_module.cpp
 * @brief Loads the plot windows' library on first use and calls through its table.
 */
#include "plot_module.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace calc {
namespace {

const PlotWindowCalls* loaded = nullptr;

/**
 * @brief The folders the dynamic loader searches for the program's own
 *        libraries, in its order, with $ORIGIN filled in.
 * @details Asked of the program itself rather than left to dlopen, which
 *          searches the run path of whoever calls it: an interposed dlopen (a
 *          sanitizer's) would search its own. Relative and empty entries are
 *          left out, so the working folder is never searched.
 */
std::vector<std::string> library_folders() {
    std::vector<std::string> folders;
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) != 0) return folders;
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const char* folder = info->dls_serpath[i].dls_name;
        if (folder != nullptr && folder[0] == '/') folders.emplace_back(folder);
    }
    return folders;
}

/**
 * @brief Loads the library from the first of the program's library folders
 *        that has it; the program's run path names the folder it is in.
 * @return its handle
 * @exception std::runtime_error when no folder has it, or it does not load
 */
void* load_library() {
    for (const std::string& folder : library_folders()) {
        const std::string path = folder + "/" + CALC_PLOT_MODULE;
        if (access(path.c_str(), F_OK) != 0) continue;
        // Never unloaded: Tcl holds its commands and event handlers until the end.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (library == nullptr) throw std::runtime_error(std::string("cannot load the plot windows: ") + dlerror());
        return library;
    }
    throw std::runtime_error(std::string("cannot load the plot windows: ") + CALC_PLOT_MODULE +
                             " is in none of the program's library folders");
}

/**
 * @brief The library's calls, loading it the first time.
 * @exception std::runtime_error when it is missing or of another build
 */
const PlotWindowCalls& calls() {
    if (loaded != nullptr) return *loaded;
    void* library = load_library();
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
