/**
 * @file test_plot_window.cpp
 * @brief The plot window on real Tk: where it opens, its titles, zoom, pan,
 *        rubber band, keys, reset, the trace read-out, resizing, and giving
 *        back everything it made when it closes.
 */
#include "controller_fixture.hpp"
#include "graph_command.hpp"
#include "plot_placement.hpp"
#include "plot_style.hpp"
#include "plot_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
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

    /** @brief Sends a pointer event to the plot's image at a position in the image. */
    void pointer(const std::string& top, const char* event, double x, double y) {
        tcl::call(in, "event", "generate", top + ".image", event, "-x", static_cast<int>(x), "-y",
                  static_cast<int>(y));
        tcl::call(in, "update");
    }

    /** @brief Sends a key to a plot window, which needs the focus for it. */
    void key(const std::string& top, const char* keysym) {
        tcl::call(in, "focus", "-force", top);
        tcl::call(in, "event", "generate", top, std::string("<Key-") + keysym + ">");
        tcl::call(in, "update");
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
    const std::string minsize = tcl::call(in, "wm", "minsize", top);
    EXPECT_EQ(minsize.substr(0, minsize.find(' ')), std::to_string(calc::plot::kMinWidth));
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
    // Within a few pixels: the axis labels of the new view may move the plot area a little.
    EXPECT_NEAR(at_pointer(after), at_pointer(before), 4 * old_span / before.area.width);
    // The read-out is computed anew for the new view, not left from the old one.
    pointer(top, "<Button-4>", px, py);
    pointer(top, "<Button-4>", px, py);
    pointer(top, "<Button-4>", px, py);
    EXPECT_NE(state(top).readout, readout);
    EXPECT_FALSE(state(top).readout.empty());

    pointer(top, "<Button-5>", px, py);
    EXPECT_GT(state(top).view.x.hi - state(top).view.x.lo, new_span / 1.25 / 1.25 / 1.25);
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
    const auto same_view = [](const calc::plot::PlotView& a, const calc::plot::PlotView& b) {
        return a.x.lo == b.x.lo && a.x.hi == b.x.hi && a.y.lo == b.y.lo && a.y.hi == b.y.hi;
    };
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
        {"button", [&] { tcl::call(in, top + ".bar.reset", "invoke"); }},
    };
    for (const auto& [name, reset] : resets) {
        SCOPED_TRACE(name);
        key(top, "plus");
        key(top, "Up");
        ASSERT_FALSE(same_view(state(top).view, home.view));
        reset();
        EXPECT_TRUE(same_view(state(top).view, home.view));
    }
}

TEST_F(PlotWindowTest, AResizedWindowIsDrawnAgainAtItsNewSize) {
    const std::string top = graph("1/(X-1)");
    const PlotWindowState before = state(top);
    tcl::call(in, "wm", "geometry", top, "900x700");
    tcl::call(in, "update");
    const PlotWindowState after = state(top);
    EXPECT_GT(after.image_width, before.image_width);
    EXPECT_GT(after.image_height, before.image_height);
    EXPECT_GT(after.area.width, before.area.width);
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
