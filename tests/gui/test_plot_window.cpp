/**
 * @file test_plot_window.cpp
 * @brief The plot window on real Tk: where it opens and at what size, its
 *        titles, zoom, pan, rubber band, keys, reset, the trace marker and
 *        read-out, resizing, the option database kept out, and giving back
 *        everything it made when it closes.
 */
#include "controller_fixture.hpp"
#include "graph_command.hpp"
#include "plot_placement.hpp"
#include "plot_style.hpp"
#include "plot_loader.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

namespace tcl = calc::tcl;
using calc::PlotWindowState;

/** @brief The calculator with plot windows opened by its own Graph key. */
class PlotWindowTest : public ControllerFixture {
protected:
    Tcl_Interp* in = app.window().interp();

    void TearDown() override { EXPECT_EQ(reports.str(), "") << "a binding or a press failed"; }

    /** @brief Presses Graph on a display text; returns the new plot window's path. */
    std::string graph(const std::string& formula) {
        const auto before = plot_windows();
        app.window().set_display(formula);
        press("Graph");
        tcl::call(in, "update");
        const auto after = plot_windows();
        EXPECT_EQ(after.size(), before.size() + 1) << formula;
        return after.empty() ? "" : after.back();
    }

    /** @brief Opens a plot of a C++ function through the window's own call. */
    std::string plot_of(const std::string& formula, double (*f)(double)) {
        const std::vector<double> xs = calc::graph_samples();
        std::vector<double> ys;
        for (const double x : xs) ys.push_back(f(x));
        const auto before = plot_windows();
        calc::show_plot(in, formula,
                        [f](std::span<const double> at, std::span<double> out) {
                            for (std::size_t i = 0; i < at.size(); ++i) out[i] = f(at[i]);
                        },
                        xs, ys);
        tcl::call(in, "update");
        const auto after = plot_windows();
        return after.size() > before.size() ? after.back() : "";
    }

    /** @brief What a plot window shows now. */
    PlotWindowState state(const std::string& top) {
        const auto s = calc::plot_window_state(in, top);
        if (!s) throw std::runtime_error("no plot window " + top);
        return *s;
    }

    /** @brief Sends a pointer event to the plot area at a position in it; Tk draws what it changed. */
    void pointer(const std::string& top, const char* event, double x, double y, bool then_update = true) {
        tcl::call(in, "event", "generate", top + ".area", event, "-x", static_cast<int>(x), "-y",
                  static_cast<int>(y));
        if (then_update) tcl::call(in, "update");
    }

    /** @brief Sends a key to a plot window, which needs the focus for it. */
    void key(const std::string& top, const char* keysym) {
        tcl::call(in, "focus", "-force", top);
        tcl::call(in, "event", "generate", top, std::string("<Key-") + keysym + ">");
        tcl::call(in, "update");
    }

    /**
     * @brief Puts the real pointer on the calculator, so that a plot window
     *        mapped again under it sends no crossing of its own.
     */
    void rest_pointer_on_calculator() {
        Display* display = Tk_Display(Tk_MainWindow(in));
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0,
                     std::stoi(tcl::call(in, "winfo", "rootx", ".")) + 2,
                     std::stoi(tcl::call(in, "winfo", "rooty", ".")) + 2);
        XSync(display, False);
    }

    /** @brief The pixels the X server shows in a plot window's area, once its events are handled. */
    std::vector<unsigned long> shown_pixels(const std::string& top) {
        Display* display = Tk_Display(Tk_MainWindow(in));
        tcl::call(in, "update");
        XSync(display, False);
        const auto window = static_cast<Window>(std::stoul(tcl::call(in, "winfo", "id", top + ".area"), nullptr, 0));
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (image == nullptr) throw std::runtime_error("cannot read the plot area");
        std::vector<unsigned long> pixels;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) pixels.push_back(XGetPixel(image, x, y));
        }
        XDestroyImage(image);
        return pixels;
    }

    /** @brief The outer rectangle of a toplevel on the screen. */
    calc::plot::ScreenRect rect(const std::string& top) {
        const auto n = [&](const char* what) { return std::stoi(tcl::call(in, "winfo", what, top)); };
        return {n("rootx"), n("rooty"), n("width"), n("height")};
    }
};

TEST_F(PlotWindowTest, OpensBesideTheCalculatorWithTheProgramsClassAndTitles) {
    const std::string top = graph("X^2");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(tcl::call(in, "winfo", "class", top), "Orlek-calc");
    EXPECT_EQ(tcl::call(in, "wm", "title", top), "Graph: f(x) = X^2");
    EXPECT_EQ(state(top).title, "f(x) = X^2");
    EXPECT_EQ(calc::plot::overlap_area(rect(top), rect(".")), 0);
    // Sized for the screen as the calculator is: twice the pixels at twice the DPI.
    const double scale = state(top).scale;
    EXPECT_EQ(scale, app.window().scale());
    const calc::plot::ImageSize opened = calc::plot::default_image_size(scale);
    const std::string minsize = tcl::call(in, "wm", "minsize", top);
    EXPECT_EQ(minsize.substr(0, minsize.find(' ')), std::to_string(calc::plot::min_image_size(scale).width));
    // At that size where the side has room for it (on the bare test screen), else
    // shrunk to the room there; the drawing fills the plot area either way.
    const int area_width = std::stoi(tcl::call(in, "winfo", "width", top + ".area"));
    if (area_width == opened.width) {
        EXPECT_EQ(state(top).drawn_height, opened.height);
    }
    EXPECT_LE(area_width, opened.width);
    EXPECT_EQ(state(top).drawn_width, area_width);
    EXPECT_EQ(std::to_string(state(top).drawn_height), tcl::call(in, "winfo", "height", top + ".area"));
    // Drawn once, at the size it opened at: never at another size first.
    EXPECT_EQ(state(top).frames, 1);
    // Point sizes (a negative size is pixels): the status line's text keeps its physical size.
    for (const char* part : {".readout", ".reset"}) {
        const std::string font = tcl::call(in, top + part, "cget", "-font");
        EXPECT_GT(std::stoi(tcl::call(in, "font", "actual", font, "-size")), 0) << part;
    }
    EXPECT_EQ(display(), "X^2");
    // The first view is the key's: -10 to 10.
    EXPECT_EQ(state(top).view.x.lo, -10.0);
    EXPECT_EQ(state(top).view.x.hi, 10.0);

    // A second plot steps away from the first (only down where the side is no wider
    // than the plot), and neither covers the calculator.
    const std::string second = graph("X^3");
    EXPECT_TRUE(rect(second).x != rect(top).x || rect(second).y != rect(top).y);
    EXPECT_EQ(calc::plot::overlap_area(rect(second), rect(".")), 0);
}

TEST_F(PlotWindowTest, ADenseScreensWindowNeverOpensLargerThanTheScreen) {
    // Four pixels per point: three times the designed size, more than this screen holds.
    // Tk keeps the scaling with the display, for every later test of the process too.
    const std::string screen_scaling = tcl::call(in, "tk", "scaling");
    tcl::call(in, "tk", "scaling", 4.0);
    const std::string top = graph("X^2");
    tcl::call(in, "tk", "scaling", screen_scaling);
    const PlotWindowState s = state(top);
    EXPECT_EQ(s.scale, 3.0);
    EXPECT_LE(std::stoi(tcl::call(in, "winfo", "width", top)), std::stoi(tcl::call(in, "winfo", "screenwidth", top)));
    EXPECT_LE(std::stoi(tcl::call(in, "winfo", "height", top)), std::stoi(tcl::call(in, "winfo", "screenheight", top)));
    // Whatever it gave up, the drawing still fills the plot area.
    EXPECT_EQ(std::to_string(s.drawn_width), tcl::call(in, "winfo", "width", top + ".area"));
    EXPECT_EQ(std::to_string(s.drawn_height), tcl::call(in, "winfo", "height", top + ".area"));
}

TEST_F(PlotWindowTest, TitlesAreDataAndALongOneIsShortenedOnlyInThePlot) {
    const std::string hostile = "[set ::ran 1] $x {";
    const std::string top = plot_of(hostile, [](double x) { return x; });
    EXPECT_EQ(tcl::call(in, "wm", "title", top), "Graph: f(x) = " + hostile);
    EXPECT_EQ(tcl::call(in, "info", "exists", "::ran"), "0");

    std::string long_formula;
    for (int i = 0; i < 60; ++i) long_formula += "X+";
    long_formula += "1";
    const std::string long_top = graph(long_formula);
    EXPECT_EQ(tcl::call(in, "wm", "title", long_top), "Graph: f(x) = " + long_formula);
    const std::string drawn = state(long_top).title;
    EXPECT_NE(drawn.find("\u2026"), std::string::npos) << drawn;
    EXPECT_LT(drawn.size(), long_formula.size());
    EXPECT_EQ(drawn.substr(0, 9), "f(x) = X+");
    EXPECT_EQ(drawn.substr(drawn.size() - 3), "X+1");
}

TEST_F(PlotWindowTest, WheelZoomsAboutThePointerAndTheReadOutFollows) {
    const std::string top = graph("X^2");
    const PlotWindowState before = state(top);
    // Whole pixels, as events carry them.
    const double px = std::floor(before.area.left + before.area.width * 0.75);
    const double py = std::floor(before.area.top + before.area.height * 0.5);
    pointer(top, "<Motion>", px, py);
    const std::string readout = state(top).readout;
    EXPECT_EQ(readout.rfind("x = ", 0), 0u) << readout;

    pointer(top, "<Button-4>", px, py);
    const PlotWindowState after = state(top);
    const double old_span = before.view.x.hi - before.view.x.lo;
    const double new_span = after.view.x.hi - after.view.x.lo;
    EXPECT_NEAR(old_span / new_span, 1.25, 1e-9);
    // The point under the pointer stays under it.
    const auto at_pointer = [&](const PlotWindowState& s) {
        return s.view.x.lo + (px + 0.5 - s.area.left) / s.area.width * (s.view.x.hi - s.view.x.lo);
    };
    // To half a pixel of the new view, though its axis labels may move the plot area.
    EXPECT_NEAR(at_pointer(after), at_pointer(before), 0.5 * new_span / after.area.width);
    // The read-out is computed anew for the new view, with the digits it resolves.
    for (int notch = 0; notch < 9; ++notch) pointer(top, "<Button-4>", px, py);
    EXPECT_NE(state(top).readout, readout);
    EXPECT_FALSE(state(top).readout.empty());

    // Fifty notches in and fifty out, each drawn: the point has not moved by half a pixel.
    for (const int direction : {4, 5}) {
        const std::string event = "<Button-" + std::to_string(direction) + ">";
        for (int notch = 0; notch < 50; ++notch) pointer(top, event.c_str(), px, py);
    }
    const PlotWindowState back = state(top);
    EXPECT_NEAR(at_pointer(back), at_pointer(before), 0.5 * (back.view.x.hi - back.view.x.lo) / back.area.width);
    pointer(top, "<Button-5>", px, py);
    EXPECT_NEAR((state(top).view.x.hi - state(top).view.x.lo) / (back.view.x.hi - back.view.x.lo), 1.25, 1e-9);
}

TEST_F(PlotWindowTest, DragPansAndShiftOrRightDragZoomsToTheRectangle) {
    const std::string top = graph("X");
    const PlotWindowState start = state(top);
    const double cx = start.area.left + start.area.width / 2;
    const double cy = start.area.top + start.area.height / 2;
    const double per_pixel = (start.view.x.hi - start.view.x.lo) / start.area.width;

    pointer(top, "<ButtonPress-1>", cx, cy);
    pointer(top, "<B1-Motion>", cx + 25, cy);
    pointer(top, "<B1-Motion>", cx + 50, cy);
    pointer(top, "<ButtonRelease-1>", cx + 50, cy);
    EXPECT_NEAR(state(top).view.x.lo, start.view.x.lo - 50 * per_pixel, per_pixel / 100);

    for (const bool right_button : {false, true}) {
        SCOPED_TRACE(right_button ? "right button" : "shift + left button");
        key(top, "Escape");
        if (right_button) {
            pointer(top, "<ButtonPress-3>", cx - 40, cy - 40);
            pointer(top, "<B3-Motion>", cx + 40, cy + 40);
            pointer(top, "<ButtonRelease-3>", cx + 40, cy + 40);
        } else {
            pointer(top, "<Shift-ButtonPress-1>", cx - 40, cy - 40);
            pointer(top, "<B1-Motion>", cx + 40, cy + 40);
            pointer(top, "<ButtonRelease-1>", cx + 40, cy + 40);
        }
        const PlotWindowState zoomed = state(top);
        EXPECT_NEAR(zoomed.view.x.hi - zoomed.view.x.lo, 80 * per_pixel, 2 * per_pixel);
        EXPECT_LT(zoomed.view.y.hi - zoomed.view.y.lo, start.view.y.hi - start.view.y.lo);
    }
}

TEST_F(PlotWindowTest, KeysStepAndEveryResetReturnsToTheFirstView) {
    const std::string top = graph("X^2");
    const PlotWindowState home = state(top);
    key(top, "plus");
    EXPECT_LT(state(top).view.x.hi - state(top).view.x.lo, 20.0);
    key(top, "minus");
    key(top, "minus");
    EXPECT_GT(state(top).view.x.hi - state(top).view.x.lo, 20.0);
    key(top, "Left");
    EXPECT_LT(state(top).view.x.lo, home.view.x.lo);

    const auto cx = home.area.left + home.area.width / 2;
    const auto cy = home.area.top + home.area.height / 2;
    const std::vector<std::pair<const char*, std::function<void()>>> resets = {
        {"Escape", [&] { key(top, "Escape"); }},
        {"double-click",
         [&] {
             for (int click = 0; click < 2; ++click) {
                 pointer(top, "<ButtonPress-1>", cx, cy);
                 pointer(top, "<ButtonRelease-1>", cx, cy);
             }
         }},
        {"button", [&] { tcl::call(in, top + ".reset", "invoke"); }},
    };
    for (const auto& [name, reset] : resets) {
        SCOPED_TRACE(name);
        key(top, "plus");
        key(top, "Up");
        ASSERT_NE(state(top).view, home.view);
        reset();
        EXPECT_EQ(state(top).view, home.view);
    }
}

TEST_F(PlotWindowTest, AfterEveryResizeTheDrawingFillsThePlotAreaAndThePointerMapsToIt) {
    const std::string top = graph("X");
    const double scale = state(top).scale;
    const auto size = [&](int w, int h) {
        return std::to_string(std::lround(w * scale)) + "x" + std::to_string(std::lround(h * scale));
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& geometry : {size(400, 300), size(900, 700), size(500, 620)}) {
            SCOPED_TRACE(geometry);
            tcl::call(in, "wm", "geometry", top, geometry);
            tcl::call(in, "update");
            const PlotWindowState s = state(top);
            EXPECT_EQ(std::to_string(s.drawn_width), tcl::call(in, "winfo", "width", top + ".area"));
            EXPECT_EQ(std::to_string(s.drawn_height), tcl::call(in, "winfo", "height", top + ".area"));
            EXPECT_EQ(s.image_width, s.drawn_width);
            EXPECT_EQ(s.image_height, s.drawn_height);

            // The read-out of f(x) = x at a pixel is the x that pixel shows.
            const double px = std::floor(s.area.left + s.area.width * 0.3);
            pointer(top, "<Motion>", px, s.area.top + s.area.height / 2);
            const std::string readout = state(top).readout;
            ASSERT_EQ(readout.rfind("x = ", 0), 0u) << readout;
            const double shown = std::stod(readout.substr(4));
            const double per_pixel = (s.view.x.hi - s.view.x.lo) / s.area.width;
            EXPECT_NEAR(shown, s.view.x.lo + (px + 0.5 - s.area.left) * per_pixel, per_pixel);
        }
    }
}

TEST_F(PlotWindowTest, WheelNotchesQueuedDuringADrawAreMergedIntoOneViewChange) {
    const std::string top = graph("X^2");
    const PlotWindowState before = state(top);
    const double px = std::floor(before.area.left + before.area.width / 2);
    const double py = std::floor(before.area.top + before.area.height / 2);
    for (int notch = 0; notch < 4; ++notch) pointer(top, "<Button-4>", px, py, false);
    tcl::call(in, "update");
    const PlotWindowState after = state(top);
    EXPECT_EQ(after.frames, before.frames + 1);
    EXPECT_NEAR((before.view.x.hi - before.view.x.lo) / (after.view.x.hi - after.view.x.lo), std::pow(1.25, 4), 1e-9);
}

TEST_F(PlotWindowTest, TheMarkerStaysThroughClicksAndGoesOnlyWhenThePointerLeaves) {
    const std::string top = graph("X^2");
    const PlotWindowState s = state(top);
    const double cx = std::floor(s.area.left + s.area.width / 3);
    const double cy = std::floor(s.area.top + s.area.height / 2);
    const auto click = [&](const char* press, const char* release) {
        pointer(top, press, cx, cy);
        pointer(top, release, cx, cy);
    };
    pointer(top, "<Motion>", cx, cy);
    ASSERT_TRUE(state(top).marker);
    const std::vector<std::pair<const char*, std::function<void()>>> keeping = {
        {"right click", [&] { click("<ButtonPress-3>", "<ButtonRelease-3>"); }},
        {"double click",
         [&] {
             click("<ButtonPress-1>", "<ButtonRelease-1>");
             click("<ButtonPress-1>", "<ButtonRelease-1>");
         }},
        {"a grab's crossing",
         [&] { tcl::call(in, "event", "generate", top + ".area", "<Leave>", "-mode", "NotifyGrab"); }},
    };
    for (const auto& [name, act] : keeping) {
        SCOPED_TRACE(name);
        act();
        tcl::call(in, "update");
        EXPECT_TRUE(state(top).marker);
        EXPECT_FALSE(state(top).readout.empty());
    }
    tcl::call(in, "event", "generate", top + ".area", "<Leave>");
    tcl::call(in, "update");
    EXPECT_FALSE(state(top).marker);
    EXPECT_EQ(state(top).readout, "");
}

// The overlay is composed in its own box; the window must never show one left
// behind, nor lose the current one, whatever is drawn or exposed.
TEST_F(PlotWindowTest, TheWindowShowsTheOverlayOnlyWhereItIsNow) {
    const std::string top = graph("X^2");
    const PlotWindowState s = state(top);
    const double cx = std::floor(s.area.left + s.area.width / 3);
    const double cy = std::floor(s.area.top + s.area.height / 2);
    rest_pointer_on_calculator();
    const auto shown = [&] { return shown_pixels(top); };
    const auto changed = [](const std::vector<unsigned long>& from, const std::vector<unsigned long>& to) {
        std::size_t n = from.size() == to.size() ? 0 : std::max(from.size(), to.size());
        for (std::size_t i = 0; i < std::min(from.size(), to.size()); ++i) n += from[i] != to[i];
        return n;
    };
    const auto expose = [&] {
        tcl::call(in, "wm", "withdraw", top);
        tcl::call(in, "update");
        tcl::call(in, "wm", "deiconify", top);
    };
    const auto leave = [&] { tcl::call(in, "event", "generate", top + ".area", "<Leave>"); };

    // The same frame twice: as first drawn, then after zooming in under the pointer and out again by keys.
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "after a wheel zoom drawn with the marker on" : "as first drawn");
        if (zoomed) {
            pointer(top, "<Button-4>", cx, cy);
            leave();
        }
        const std::vector<unsigned long> bare = shown();
        pointer(top, "<Motion>", cx, cy);
        const std::vector<unsigned long> with_marker = shown();
        EXPECT_GT(changed(bare, with_marker), 0U) << "no marker shown";
        expose();
        EXPECT_EQ(changed(with_marker, shown()), 0U) << "an exposure changed what is shown";
        pointer(top, "<Motion>", cx + 60, cy + 40);
        EXPECT_GT(changed(with_marker, shown()), 0U) << "the marker did not move";
        leave();
        EXPECT_EQ(changed(bare, shown()), 0U) << "an overlay is left behind";
        expose();
        EXPECT_EQ(changed(bare, shown()), 0U) << "an exposure brought an overlay back";
    }
}

/** @brief A window's WM_NAME: its type's name and its text. */
std::pair<std::string, std::string> wm_name(Display* display, Window w) {
    XTextProperty property{};
    std::pair<std::string, std::string> name;
    if (XGetWMName(display, w, &property) == 0) return name;
    char* type = XGetAtomName(display, property.encoding);
    name.first = type;
    XFree(type);
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) == Success && count > 0) name.second = list[0];
    if (list != nullptr) XFreeStringList(list);
    XFree(property.value);
    return name;
}

TEST_F(PlotWindowTest, EveryWindowNamesItselfTheXWay) {
    const std::string top = graph("3\u221AX");
    Display* display = Tk_Display(Tk_MainWindow(in));
    std::array<char, 256> host{};
    gethostname(host.data(), host.size() - 1);
    for (const std::string& path : {std::string("."), top}) {
        SCOPED_TRACE(path);
        // The window manager reads Tk's wrapper around the toplevel.
        Window root = None, wrapper = None, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, std::stoul(tcl::call(in, "winfo", "id", path), nullptr, 0), &root, &wrapper, &children,
                   &count);
        if (children != nullptr) XFree(children);
        const auto [type, title] = wm_name(display, wrapper);
        EXPECT_EQ(title, tcl::call(in, "wm", "title", path));
        // STRING holds Latin-1 only; a title with a root sign is compound text or UTF-8.
        const bool latin1 = title.find("\u221A") == std::string::npos;
        EXPECT_TRUE(type == "COMPOUND_TEXT" || type == "UTF8_STRING" || (latin1 && type == "STRING")) << type;
        XClassHint hint{};
        ASSERT_NE(XGetClassHint(display, wrapper, &hint), 0);
        EXPECT_STREQ(hint.res_name, "orlek-calc");
        EXPECT_STREQ(hint.res_class, "Orlek-calc");
        XFree(hint.res_name);
        XFree(hint.res_class);
        XTextProperty machine{};
        ASSERT_NE(XGetWMClientMachine(display, wrapper, &machine), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), host.data());
        XFree(machine.value);
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, wrapper, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &actual, &format, &items, &after, &data);
        ASSERT_EQ(items, 1U);
        EXPECT_EQ(*reinterpret_cast<const long*>(data), static_cast<long>(getpid()));
        XFree(data);
    }
    EXPECT_EQ(tcl::call(in, "wm", "title", top), "Graph: f(x) = 3\u221AX");
}

TEST_F(PlotWindowTest, AnIdleWindowLetsItsImageGoAndPaintsItAgainWhenExposed) {
    const std::string top = graph("X^2");
    const PlotWindowState s = state(top);
    rest_pointer_on_calculator();
    pointer(top, "<Motion>", std::floor(s.area.left + s.area.width / 3), std::floor(s.area.top + s.area.height / 2));
    const auto shown = [&] { return shown_pixels(top); };
    const std::vector<unsigned long> before = shown();
    ASSERT_TRUE(state(top).marker);
    // Idle for longer than the window keeps its image.
    tcl::call(in, "after", 3300);
    tcl::call(in, "update");
    EXPECT_EQ(state(top).drawn_width, 0) << "the image is still held";
    tcl::call(in, "wm", "withdraw", top);
    tcl::call(in, "update");
    tcl::call(in, "wm", "deiconify", top);
    EXPECT_EQ(shown(), before) << "the window shows other pixels after its image was painted again";
    EXPECT_EQ(state(top).drawn_width, s.drawn_width);
    EXPECT_TRUE(state(top).marker);
}

TEST_F(PlotWindowTest, ControlWClosesThePlotWindow) {
    const std::string top = graph("X^2");
    tcl::call(in, "focus", "-force", top);
    tcl::call(in, "event", "generate", top, "<Control-Key-w>");
    tcl::call(in, "update");
    EXPECT_EQ(tcl::call(in, "winfo", "exists", top), "0");
    EXPECT_FALSE(calc::plot_window_state(in, top).has_value());
}

TEST_F(PlotWindowTest, AWindowDestroyedByAnotherClientIsForgottenAndTheRestGoesOn) {
    const std::string gone = graph("X^2");
    const std::string kept = graph("X^3");
    // What a forced close or xdotool's windowclose destroys: the frame Tk wraps the toplevel in.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window inside = std::stoul(tcl::call(in, "winfo", "id", gone), nullptr, 0);
    Window root = 0, frame = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(other, inside, &root, &frame, &children, &count), 0);
    if (children != nullptr) XFree(children);
    XDestroyWindow(other, frame);
    XCloseDisplay(other);
    for (int i = 0; i < 500 && tcl::call(in, "winfo", "exists", gone) == "1"; ++i) {
        tcl::call(in, "after", 10);
        tcl::call(in, "update");
    }
    tcl::call(in, "update");
    EXPECT_EQ(tcl::call(in, "winfo", "exists", gone), "0");
    EXPECT_FALSE(calc::plot_window_state(in, gone).has_value());
    EXPECT_EQ(plot_windows(), std::vector<std::string>{kept});

    // Graph again, and zoom the plot that stayed.
    EXPECT_FALSE(graph("X^4").empty());
    const PlotWindowState before = state(kept);
    pointer(kept, "<Button-4>", 300, 200);
    EXPECT_GT(state(kept).frames, before.frames);
    EXPECT_LT(state(kept).view.x.hi - state(kept).view.x.lo, before.view.x.hi - before.view.x.lo);
}

TEST_F(PlotWindowTest, OptionDatabaseEntriesCanNeitherRunCodeNorEmbedNorChangeTheWindow) {
    tcl::call(in, "image", "create", "photo", "hijack", "-width", 2, "-height", 2);
    // Resource name, value: each would run a script, embed or move the window, or show something else.
    const std::vector<std::pair<const char*, const char*>> entries = {
        {"*TakeFocus", "set ::ran"},   {"*Command", "set ::ran 1"},   {"*Cursor", "watch"},
        {"*visual", "bogus"},          {"*colormap", "bogus"},        {"*screen", ":987"},
        {"*use", "0x1234"},            {"*container", "1"},           {"*image", "hijack"},
        {"*bitmap", "error"},          {"*textVariable", "::hijack"}, {"*menu", ".hijack"},
        {"*class", "Hijack"},          {"*text", "hijacked"},
    };
    for (const auto& [name, value] : entries) tcl::call(in, "option", "add", name, value);
    const std::string top = graph("X^2");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(tcl::call(in, "winfo", "class", top), "Orlek-calc");
    EXPECT_EQ(tcl::call(in, "winfo", "screen", top), tcl::call(in, "winfo", "screen", "."));
    for (const std::string& widget : {top, top + ".readout", top + ".reset"}) {
        tcl::call(in, widget, "configure");
        Tcl_Obj* options = Tcl_GetObjResult(in);
        Tcl_IncrRefCount(options);
        int count = 0;
        Tcl_Obj** items = nullptr;
        Tcl_ListObjGetElements(nullptr, options, &count, &items);
        for (int i = 0; i < count; ++i) {
            int fields = 0;
            Tcl_Obj** field = nullptr;
            Tcl_ListObjGetElements(nullptr, items[i], &fields, &field);
            if (fields != 5) continue;  // an alias such as -bd
            const std::string value = Tcl_GetString(field[4]);
            for (const auto& [name, hostile] : entries) {
                EXPECT_NE(value, hostile) << widget << " " << Tcl_GetString(field[0]) << " came from " << name;
            }
        }
        Tcl_DecrRefCount(options);
    }
    tcl::call(in, "focus", "-force", top);
    tcl::call(in, "event", "generate", top, "<Key-Tab>");
    tcl::call(in, top + ".reset", "invoke");
    tcl::call(in, "update");
    EXPECT_EQ(tcl::call(in, "info", "exists", "::ran"), "0");
}

TEST_F(PlotWindowTest, NothingFiniteShowsANoteAndTheMouseChangesNothing) {
    const std::string top = plot_of("sqrt(-1-X^2)", [](double) { return std::numeric_limits<double>::quiet_NaN(); });
    ASSERT_FALSE(top.empty());
    EXPECT_FALSE(state(top).home.has_value());
    pointer(top, "<Button-4>", 300, 200);
    pointer(top, "<ButtonPress-1>", 300, 200);
    pointer(top, "<B1-Motion>", 350, 250);
    pointer(top, "<ButtonRelease-1>", 350, 250);
    key(top, "plus");
    EXPECT_FALSE(state(top).home.has_value());
}

TEST_F(PlotWindowTest, ClosedWindowsGiveBackEverythingTheyMade) {
    // What the interpreter holds, in every place a window could leave something behind.
    const auto snapshot = [&] {
        std::vector<std::string> parts;
        for (const char* pattern : {"::*", "::calc::*", "::tk::*"}) {
            parts.push_back(tcl::call(in, "lsort", tcl::call(in, "info", "commands", pattern)));
        }
        parts.push_back(tcl::call(in, "lsort", tcl::call(in, "info", "vars", "::*")));
        parts.push_back(tcl::call(in, "lsort", tcl::call(in, "image", "names")));
        parts.push_back(tcl::call(in, "lsort", tcl::call(in, "font", "names")));
        parts.push_back(tcl::call(in, "after", "info"));
        parts.push_back(tcl::call(in, "winfo", "children", "."));
        return parts;
    };
    const auto open_and_close = [&] {
        const std::string top = graph("X^2");
        pointer(top, "<Motion>", 300, 200);
        pointer(top, "<Button-4>", 300, 200);
        tcl::call(in, "destroy", top);
        tcl::call(in, "update");
        EXPECT_FALSE(calc::plot_window_state(in, top).has_value());
    };
    open_and_close();
    const auto after_first = snapshot();
    for (int i = 1; i < 50; ++i) open_and_close();
    EXPECT_EQ(snapshot(), after_first);
    EXPECT_TRUE(plot_windows().empty());
}

}  // namespace
