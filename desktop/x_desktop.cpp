/**
 * @file x_desktop.cpp
 * @brief Reading the desktop from the X server's and the window manager's
 *        properties, and naming windows to them.
 */
#include "x_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace calc::desktop {
namespace {

/** @brief How long a window manager may take to say how it would frame a window. */
constexpr std::chrono::milliseconds kFrameAnswerLimit{100};
/** @brief How often its answer is looked for meanwhile. */
constexpr std::chrono::milliseconds kFrameAnswerPoll{1};
/** @brief XSETTINGS keeps Xft/DPI in 1024ths of a DPI. */
constexpr double kXsettingsDpiUnit = 1024.0;
/** @brief The XSETTINGS name of the fonts' DPI. */
constexpr std::string_view kXsettingsDpi = "Xft/DPI";

/** @brief Reads the XSETTINGS bytes in their own byte order; every read checks its bounds. */
class SettingsReader {
public:
    SettingsReader(std::span<const unsigned char> bytes, bool big_endian) : bytes_(bytes), big_(big_endian) {}

    /** @brief Whether n more bytes are there. */
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    void skip(std::size_t n) { at_ += n; }
    std::uint32_t card(std::size_t size) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t byte = bytes_[at_ + (big_ ? i : size - 1 - i)];
            v = (v << 8) | byte;
        }
        at_ += size;
        return v;
    }
    std::string_view text(std::size_t n) {
        const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }

private:
    std::span<const unsigned char> bytes_;
    bool big_;
    std::size_t at_ = 0;
};

/** @brief n rounded up to XSETTINGS' 4-byte units. */
std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

/** @brief The bytes of an 8-bit property of a window; empty when it is not set or the window is gone. */
std::vector<unsigned char> text_property(Display* dpy, Window w, Atom name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Resource databases and settings managers keep theirs well under this many 32-bit units.
    constexpr long kLimit = 1 << 20;
    std::vector<unsigned char> bytes;
    if (XGetWindowProperty(dpy, w, name, 0, kLimit, False, type, &actual, &format, &count, &after, &data) == Success &&
        actual == type && format == 8 && data != nullptr) {
        bytes.assign(data, data + count);
    }
    if (data != nullptr) XFree(data);
    return bytes;
}

/** @brief A text property of the title in the most widely read type that holds it. */
XTextProperty title_property(Display* dpy, std::string_view title) {
    std::string text(title);
    char* list[] = {text.data()};
    XTextProperty property{};
    // Latin-1 as STRING, else compound text; the locale may convert neither.
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &property) == Success) return property;
    if (property.value != nullptr) XFree(property.value);
    property = {};
    Xutf8TextListToTextProperty(dpy, list, 1, XUTF8StringStyle, &property);
    return property;
}

}  // namespace

std::vector<long> cardinals(Display* dpy, Window w, const char* name, Atom type, long max_values) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, max_values, False, type, &actual_type,
                           &format, &count, &after, &data) == Success &&
        actual_type == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

std::optional<plot::FrameExtents> frame_extents(Display* dpy, Window w) {
    const std::vector<long> v = cardinals(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (v.size() != 4) return std::nullopt;
    return plot::FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                              static_cast<int>(v[3])};
}

bool ewmh_manager(Display* dpy, Window root) {
    const std::vector<long> check = cardinals(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check.size() != 1) return false;
    const auto w = static_cast<Window>(check[0]);
    const std::vector<long> self = cardinals(dpy, w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    return self.size() == 1 && static_cast<Window>(self[0]) == w;
}

std::optional<plot::FrameExtents> new_window_frame(Display* dpy, Window root) {
    // A window not shown yet has no frame to read, and a resizable window may be
    // framed differently from the fixed-size calculator (openbox adds a grip below it).
    const Atom request_atom = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    const std::vector<long> supported = cardinals(dpy, root, "_NET_SUPPORTED", XA_ATOM, 1024);
    if (std::find(supported.begin(), supported.end(), static_cast<long>(request_atom)) == supported.end()) {
        return std::nullopt;
    }
    const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = request_atom;
    request.xclient.format = 32;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(dpy, False);
    std::optional<plot::FrameExtents> frame;
    const auto until = std::chrono::steady_clock::now() + kFrameAnswerLimit;
    while (!(frame = frame_extents(dpy, probe)) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kFrameAnswerPoll);
    }
    XDestroyWindow(dpy, probe);
    return frame;
}

std::optional<plot::ScreenRect> work_area(Display* dpy, Window root) {
    const std::vector<long> current = cardinals(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    const std::size_t desktop = current.size() == 1 ? static_cast<std::size_t>(current[0]) : 0;
    const std::vector<long> areas = cardinals(dpy, root, "_NET_WORKAREA", XA_CARDINAL, 4 * 64);
    if (areas.size() < 4 * (desktop + 1)) return std::nullopt;
    const long* a = &areas[4 * desktop];
    return plot::ScreenRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                            static_cast<int>(a[3])};
}

Window managed_window(Display* dpy, Window toplevel) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, toplevel, &root, &parent, &children, &count) == 0) return toplevel;
    if (children != nullptr) XFree(children);
    return parent;
}

std::optional<double> resource_dpi(const char* resources) {
    if (resources == nullptr) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double v = std::strtod(value.addr, &end);
        if (end != value.addr && v > 0 && v < 1e4) dpi = v;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

std::optional<double> xsettings_dpi(std::span<const unsigned char> settings) {
    if (settings.size() < 12) return std::nullopt;
    SettingsReader in(settings, settings[0] != 0);
    in.skip(8);  // byte order, padding, serial
    const std::uint32_t count = in.card(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!in.has(4)) return std::nullopt;
        const std::uint32_t type = in.card(1);
        in.skip(1);
        const std::size_t name_length = in.card(2);
        if (!in.has(padded(name_length) + 4)) return std::nullopt;
        const std::string_view name = in.text(name_length);
        in.skip(padded(name_length) - name_length + 4);  // padding, last-change serial
        constexpr std::array<std::size_t, 3> kFixedValue{4, 0, 8};  // integer, string (sized), colour
        if (type >= kFixedValue.size() || !in.has(4)) return std::nullopt;
        if (type == 0 && name == kXsettingsDpi) {
            const auto v = static_cast<std::int32_t>(in.card(4));
            if (v <= 0) return std::nullopt;
            return v / kXsettingsDpiUnit;
        }
        const std::size_t size = type == 1 ? padded(in.card(4)) : kFixedValue[type];
        if (!in.has(size)) return std::nullopt;
        in.skip(size);
    }
    return std::nullopt;
}

std::optional<double> desktop_dpi(Display* dpy, int screen) {
    // Read from the root now, not as Xlib kept it when the display was opened:
    // Tk keeps its connection open for every later main window of the process.
    std::optional<double> dpi;
    if (const std::vector<unsigned char> resources =
            text_property(dpy, RootWindow(dpy, 0), XA_RESOURCE_MANAGER, XA_STRING);
        !resources.empty()) {
        dpi = resource_dpi(std::string(resources.begin(), resources.end()).c_str());
    }
    const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
    const Window manager = XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False));
    if (manager == None) return dpi;
    const Atom settings = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
    if (const auto from_settings = xsettings_dpi(text_property(dpy, manager, settings, settings))) {
        dpi = std::max(dpi.value_or(0), *from_settings);
    }
    return dpi;
}

void name_window(Display* dpy, Window wrapper, const WindowNaming& naming) {
    if (!naming.title.empty()) {
        XTextProperty title = title_property(dpy, naming.title);
        if (title.value != nullptr) {
            XSetWMName(dpy, wrapper, &title);
            XSetWMIconName(dpy, wrapper, &title);
            XFree(title.value);
        }
    }
    std::string instance(naming.instance);
    std::string klass(naming.klass);
    XClassHint hint{instance.data(), klass.data()};
    XSetClassHint(dpy, wrapper, &hint);

    // The host and the process, so a window manager can end a hung program's windows.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) {
        char* hosts[] = {host.data()};
        XTextProperty machine{};
        if (XStringListToTextProperty(hosts, 1, &machine) != 0) {
            XSetWMClientMachine(dpy, wrapper, &machine);
            XFree(machine.value);
        }
    }
    const long pid = getpid();
    XChangeProperty(dpy, wrapper, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

}  // namespace calc::desktop
