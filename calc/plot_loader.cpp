/**
 * @file plot_loader.cpp
 * @brief Loads the plot windows' library on first use and calls through its tables.
 */
#include "plot_loader.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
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

/** @brief What makes a library file unfit to be mapped. */
enum class Damage { NotAFile, NoElfHeader, OtherKind, HeadersCut, SegmentsCut };

/** @brief Why a library of each Damage is refused, as the refusal says it. */
constexpr std::array<const char*, 5> kDamageText{
    "not a regular file",
    "no ELF header",
    "not an ELF file of this machine's word size and byte order",
    "its headers run past its end",
    "its loadable segments run past its end",
};

/** @brief The ELF class and byte order of this build, the only ones whose headers it can read. */
constexpr unsigned char kElfClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kElfData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

/** @brief Reads exactly n bytes at an offset. @return whether they were all there */
bool read_at(int fd, void* into, std::size_t n, ElfW(Off) offset) {
    return pread(fd, into, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

/** @brief Whether a table of count entries of size bytes from offset lies within a file of file_size bytes. */
bool within(ElfW(Off) offset, std::size_t count, std::size_t size, ElfW(Off) file_size) {
    return offset <= file_size && count <= (file_size - offset) / (size == 0 ? 1 : size);
}

/**
 * @brief Checks a library file before it is mapped.
 * @details The dynamic loader maps each loadable segment as far as the program
 *          headers say, whatever the file's size: touching a page past the end
 *          of a truncated file then kills the process with SIGBUS, before
 *          dlopen could say anything. So the file must be a regular file of
 *          this machine's kind whose headers and loadable segments it holds whole.
 * @return what is wrong with it, or none
 */
std::optional<Damage> damage_of(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) close(fd);
        return Damage::NotAFile;
    }
    const auto size = static_cast<ElfW(Off)>(status.st_size);
    const std::optional<Damage> found = [&]() -> std::optional<Damage> {
        ElfW(Ehdr) header{};
        if (!read_at(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
            return Damage::NoElfHeader;
        }
        if (header.e_ident[EI_CLASS] != kElfClass || header.e_ident[EI_DATA] != kElfData ||
            header.e_phentsize != sizeof(ElfW(Phdr))) {
            return Damage::OtherKind;
        }
        if (!within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size) ||
            !within(header.e_shoff, header.e_shnum, header.e_shentsize, size)) {
            return Damage::HeadersCut;
        }
        std::vector<ElfW(Phdr)> segments(header.e_phnum);
        if (!read_at(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
            return Damage::HeadersCut;
        }
        for (const ElfW(Phdr)& segment : segments) {
            if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz, 1, size)) {
                return Damage::SegmentsCut;
            }
        }
        return std::nullopt;
    }();
    close(fd);
    return found;
}

/**
 * @brief Loads the library from the first of the program's library folders
 *        that has it; the program's run path names the folder it is in.
 * @exception std::runtime_error when no folder has it, it is damaged or it does not load
 */
void* load_library() {
    for (const std::string& folder : library_folders()) {
        const std::string path = folder + "/" + CALC_PLOT_MODULE;
        if (access(path.c_str(), F_OK) != 0) continue;
        if (const std::optional<Damage> damage = damage_of(path)) {
            throw cannot_load(path + " is damaged (" + kDamageText[static_cast<std::size_t>(*damage)] + ")");
        }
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
