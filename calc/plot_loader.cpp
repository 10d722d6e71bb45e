/**
 * @file plot_loader.cpp
 * @brief Loads the plot windows' library on first use and calls through its tables.
 */
#include "plot_loader.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace calc {
namespace {

/** @brief The start of every loading failure's message. */
constexpr std::string_view kCannotLoad = "cannot load the plot windows: ";

/** @brief The library, once loaded and found to be of this build. */
void* loaded = nullptr;
/** @brief Its calls. */
const PlotWindowCalls* program_calls = nullptr;

/** @brief A loading failure: kCannotLoad, then why. */
std::runtime_error cannot_load(const std::string& why) {
    return std::runtime_error(std::string(kCannotLoad) + why);
}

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
 * @exception std::runtime_error when no folder has it, or it does not load
 */
void* load_library() {
    for (const std::string& folder : library_folders()) {
        const std::string path = folder + "/" + CALC_PLOT_MODULE;
        if (access(path.c_str(), F_OK) != 0) continue;
        // Never unloaded: Tcl holds its commands and event handlers until the end.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (library == nullptr) throw cannot_load(dlerror());
        return library;
    }
    throw cannot_load(std::string(CALC_PLOT_MODULE) + " is in none of the program's library folders");
}

/**
 * @brief A table the library exports, checked to be of this build.
 * @tparam Table PlotWindowCalls or PlotWindowTestCalls, whose first member is the stamp
 * @param symbol the table's name
 * @exception std::runtime_error when the library has no such table or is of another build
 */
template <class Table>
const Table& table(void* library, const char* symbol) {
    const auto* found = static_cast<const Table*>(dlsym(library, symbol));
    if (found == nullptr) throw cannot_load(std::string(CALC_PLOT_MODULE) + " exports no " + symbol);
    // Only the stamp is read before it matches: the rest of another build's table may be laid out otherwise.
    if (std::strncmp(found->stamp.data(), kPlotWindowsStamp.data(), kPlotWindowsStamp.size()) != 0) {
        throw cannot_load(std::string(CALC_PLOT_MODULE) + " is of another build than the program (" +
                          kPlotWindowsStamp.data() + ")");
    }
    return *found;
}


/**
 * @brief The library's calls, loading it the first time.
 * @exception std::runtime_error when it is missing, damaged or of another build
 */
const PlotWindowCalls& calls() {
    if (program_calls == nullptr) {
        void* library = load_library();
        program_calls = &table<PlotWindowCalls>(library, kPlotWindowCallsSymbol);
        loaded = library;
    }
    return *program_calls;
}

}  // namespace

void show_plot(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys, const interval::EnclosureFunction& over) {
    calls().show(interp, formula, f, xs, ys, over);
}

void prepare_plot_windows(Tcl_Interp* interp) {
    calls().prepare(interp);
}

std::optional<PlotWindowState> plot_window_state(Tcl_Interp* interp, const std::string& toplevel) {
    // Before the library is loaded no plot window exists.
    if (loaded == nullptr) return std::nullopt;
    return table<PlotWindowTestCalls>(loaded, kPlotWindowTestCallsSymbol).state(interp, toplevel);
}

}  // namespace calc
