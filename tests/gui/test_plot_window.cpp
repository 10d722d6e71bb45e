/**
 * @file test_plot_window.cpp
 * @brief The plot window on real Tk and Plotchart: title, axes and line, gaps,
 *        the note for an empty curve, clipping to the axes, pointer read-out,
 *        zoom and the way back, and clean-up when a window closes.
 */
#include "graph_command.hpp"
#include "plot_window.hpp"
#include "tcl_call.hpp"

#include <gtest/gtest.h>
// After gtest: Tk's X11 headers define macros (None) that gtest's own names would collide with.
#include "tk_session.hpp"
#include <tcl.h>
#include <tk.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace tcl = calc::tcl;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/** @brief A Tk application of its own, whose binding errors fail the test. */
class PlotWindowTest : public testing::Test {
protected:
    calc::test::TkSession tk;
    Tcl_Interp* interp = tk.interp();

    void SetUp() override {
        // Errors in bindings only reach Tk's background error handler; keep them for TearDown.
        tcl::call(interp, "proc", "bgerror", "message", "lappend ::background_errors $message");
    }

    void TearDown() override {
        const char* errors = Tcl_GetVar(interp, "::background_errors", TCL_GLOBAL_ONLY);
        EXPECT_EQ(errors, nullptr) << errors;
    }

    /** @brief The graph key's samples. */
    static std::vector<double> samples() { return calc::graph_samples(); }

    /** @brief A function over the samples. */
    static std::vector<double> values(const std::function<double(double)>& f) {
        std::vector<double> ys;
        for (const double x : samples()) ys.push_back(f(x));
        return ys;
    }

    /** @brief Words of a Tcl list result. */
    std::vector<std::string> words(const std::string& list) {
        Tcl_Obj* o = tcl::obj(list);
        Tcl_IncrRefCount(o);
        int n = 0;
        Tcl_Obj** items = nullptr;
        Tcl_ListObjGetElements(nullptr, o, &n, &items);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(items[i]));
        Tcl_DecrRefCount(o);
        return out;
    }

    /** @brief The toplevels now open besides ".". */
    std::set<std::string> toplevels() {
        std::set<std::string> out;
        for (const auto& w : words(tcl::call(interp, "winfo", "children", "."))) {
            if (tcl::call(interp, "winfo", "class", w) == "Toplevel") out.insert(w);
        }
        return out;
    }

    /** @brief Opens a plot, checks that exactly one toplevel appeared, draws it and returns its path. */
    std::string plot(const std::string& expression, const std::vector<double>& ys) {
        const auto before = toplevels();
        calc::show_plot(interp, std::string(calc::kGraphTitlePrefix) + expression, samples(), ys);
        const auto after = toplevels();
        EXPECT_EQ(after.size(), before.size() + 1) << expression;
        for (const auto& w : after) {
            if (!before.count(w)) {
                tcl::call(interp, "update");
                return w;
            }
        }
        throw std::runtime_error("no new toplevel for " + expression);
    }

    /** @brief Texts of the canvas items with a tag. */
    std::vector<std::string> texts(const std::string& canvas, const std::string& tag) {
        std::vector<std::string> out;
        for (const auto& id : words(tcl::call(interp, canvas, "find", "withtag", tag))) {
            if (tcl::call(interp, canvas, "type", id) == "text") {
                out.push_back(tcl::call(interp, canvas, "itemcget", id, "-text"));
            }
        }
        return out;
    }

    /** @brief The ids of the curve's line items. */
    std::vector<std::string> curve_lines(const std::string& canvas) {
        std::vector<std::string> out;
        for (const auto& id : words(tcl::call(interp, canvas, "find", "withtag", "data"))) {
            if (tcl::call(interp, canvas, "type", id) == "line") out.push_back(id);
        }
        return out;
    }

    /** @brief Labels of the x and y axes, in drawing order. */
    std::vector<std::string> axis_labels(const std::string& canvas) {
        auto out = texts(canvas, "xaxis&&label");
        for (auto& t : texts(canvas, "yaxis&&label")) out.push_back(t);
        return out;
    }

    /** @brief Pixel rectangle of the plotted area: x0 y0 x1 y1. */
    std::vector<double> plot_area(const std::string& top) {
        const std::string p = Tcl_GetVar2(interp, "::calcplot::plot", top.c_str(), TCL_GLOBAL_ONLY);
        std::vector<double> area;
        for (const auto& w : words(tcl::call(interp, p, "plotarea"))) area.push_back(std::stod(w));
        return area;
    }

    /** @brief Whether every vertex of the curve lies inside the plotted area. */
    void expect_curve_inside(const std::string& top) {
        const auto area = plot_area(top);
        const std::string c = top + ".c";
        for (const auto& id : curve_lines(c)) {
            const auto coords = words(tcl::call(interp, c, "coords", id));
            for (std::size_t i = 0; i + 1 < coords.size(); i += 2) {
                const double x = std::stod(coords[i]);
                const double y = std::stod(coords[i + 1]);
                EXPECT_TRUE(x >= area[0] - 0.5 && x <= area[2] + 0.5 && y >= area[1] - 0.5 && y <= area[3] + 0.5)
                    << top << " vertex " << x << "," << y;
            }
        }
    }

    /** @brief Drags the pointer with button 1 across the canvas, as a user zooms. */
    void drag(const std::string& canvas, int x0, int y0, int x1, int y1) {
        const auto at = [&](const char* event, int x, int y) {
            tcl::call(interp, "event", "generate", canvas, event, "-x", x, "-y", y);
        };
        at("<ButtonPress-1>", x0, y0);
        at("<B1-Motion>", (x0 + x1) / 2, (y0 + y1) / 2);
        at("<B1-Motion>", x1, y1);
        at("<ButtonRelease-1>", x1, y1);
        tcl::call(interp, "update");
    }
};

TEST_F(PlotWindowTest, OpensOneWindowWithVerbatimTitleAxesAndLine) {
    // A spliced title would run the bracket or fail on the brace or the variable.
    const std::vector<std::string> expressions{"X^2", "[set ::ran 1] $x {", "\\\" }} √(X+1)"};
    for (const auto& expression : expressions) {
        const std::string top = plot(expression, values([](double x) { return x * x; }));
        const std::string c = top + ".c";
        EXPECT_EQ(texts(c, "title"), std::vector<std::string>{"f(x) = " + expression});
        EXPECT_EQ(texts(c, "xtext"), std::vector<std::string>{"x"});
        EXPECT_EQ(texts(c, "ytext"), std::vector<std::string>{"y"});
        EXPECT_EQ(curve_lines(c).size(), 1U) << expression;
        EXPECT_FALSE(words(tcl::call(interp, c, "find", "withtag", "xtickline")).empty()) << "grid";
        EXPECT_EQ(tcl::call(interp, "wm", "title", top), "Graph: f(x) = " + expression);
    }
    EXPECT_EQ(tcl::call(interp, "info", "exists", "::ran"), "0");
    EXPECT_EQ(toplevels().size(), expressions.size());
}

TEST_F(PlotWindowTest, InvalidSamplesBreakTheLine) {
    const struct {
        const char* name;
        std::function<double(double)> f;
        std::size_t lines;
    } cases[]{
        {"two holes", [](double x) { return std::fabs(x) < 0.1 || std::fabs(x - 5) < 0.1 ? kNaN : x; }, 3},
        {"left half undefined", [](double x) { return std::sqrt(x); }, 1},
        {"infinity", [](double x) { return x > 2.0 && x < 2.05 ? HUGE_VAL : std::sin(x); }, 2},
        {"pole", [](double x) { return 1.0 / x; }, 2},
    };
    for (const auto& c : cases) {
        const std::string top = plot(c.name, values(c.f));
        EXPECT_EQ(curve_lines(top + ".c").size(), c.lines) << c.name;
        expect_curve_inside(top);
    }
}

TEST_F(PlotWindowTest, NothingDrawableStillOpensWithANote) {
    const std::string top = plot("sqrt(-1-X^2)", values([](double) { return kNaN; }));
    const std::string c = top + ".c";
    EXPECT_EQ(texts(c, "title"), std::vector<std::string>{"f(x) = sqrt(-1-X^2)"});
    const auto note = texts(c, "note");
    ASSERT_EQ(note.size(), 1U);
    EXPECT_NE(note[0].find("Nothing to draw"), std::string::npos);
    EXPECT_TRUE(curve_lines(c).empty());
    // Dragging over an empty plot changes nothing and raises nothing.
    drag(c, 100, 100, 300, 300);
    EXPECT_EQ(texts(c, "note").size(), 1U);
}

TEST_F(PlotWindowTest, PointerShowsDataCoordinatesInsideThePlotOnly) {
    const std::string top = plot("X", values([](double x) { return x; }));
    const auto area = plot_area(top);
    const std::string c = top + ".c";
    const std::string status = top + ".bar.pos";
    const int cx = static_cast<int>((area[0] + area[2]) / 2);
    const int cy = static_cast<int>((area[1] + area[3]) / 2);
    tcl::call(interp, "event", "generate", c, "<Motion>", "-x", cx, "-y", cy);
    const std::string shown = tcl::call(interp, status, "cget", "-text");
    double x = NAN;
    double y = NAN;
    ASSERT_EQ(std::sscanf(shown.c_str(), "x = %lf y = %lf", &x, &y), 2) << shown;
    // The centre of a -10..10 by -12..12 plot.
    EXPECT_NEAR(x, 0.0, 0.2);
    EXPECT_NEAR(y, 0.0, 0.2);
    tcl::call(interp, "event", "generate", c, "<Motion>", "-x", 2, "-y", 2);
    EXPECT_EQ(tcl::call(interp, status, "cget", "-text"), "");
}

TEST_F(PlotWindowTest, DragZoomsAndEachResetActionRestoresTheFullView) {
    const struct {
        const char* name;
        std::function<void(const std::string& top)> reset;
    } resets[]{
        {"button", [&](const std::string& top) { tcl::call(interp, top + ".bar.reset", "invoke"); }},
        {"escape",
         [&](const std::string& top) {
             // Key events go to the focus; Xvfb has no window manager to give it.
             tcl::call(interp, "focus", "-force", top);
             tcl::call(interp, "event", "generate", top, "<Escape>");
         }},
        {"double click",
         [&](const std::string& top) {
             for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>", "<ButtonPress-1>", "<ButtonRelease-1>"}) {
                 tcl::call(interp, "event", "generate", top + ".c", event, "-x", 300, "-y", 200);
             }
         }},
    };
    for (const auto& r : resets) {
        const std::string top = plot("1/X", values([](double x) { return 1.0 / x; }));
        const std::string c = top + ".c";
        const auto full = axis_labels(c);
        const auto area = plot_area(top);
        // The right quarter of the plot, upper half: only the right branch is left.
        drag(c, static_cast<int>(area[0] + 0.76 * (area[2] - area[0])), static_cast<int>(area[1] + 2),
             static_cast<int>(area[2] - 2), static_cast<int>((area[1] + area[3]) / 2));
        const auto zoomed = axis_labels(c);
        EXPECT_NE(zoomed, full) << r.name;
        EXPECT_EQ(texts(c, "xaxis&&label").front().substr(0, 1), "5") << r.name;
        EXPECT_EQ(curve_lines(c).size(), 1U) << r.name;
        expect_curve_inside(top);
        EXPECT_EQ(texts(c, "title"), std::vector<std::string>{"f(x) = 1/X"}) << r.name;

        r.reset(top);
        tcl::call(interp, "update");
        EXPECT_EQ(axis_labels(c), full) << r.name;
        EXPECT_EQ(curve_lines(c).size(), 2U) << r.name;
    }
}

TEST_F(PlotWindowTest, ZoomOnAPartWithoutCurveShowsAnEmptyGrid) {
    const std::string top = plot("1/X", values([](double x) { return 1.0 / x; }));
    const std::string c = top + ".c";
    const auto area = plot_area(top);
    // Upper right quarter: 1/X stays below 1 there.
    drag(c, static_cast<int>((area[0] + area[2]) / 2 + 40), static_cast<int>(area[1] + 2),
         static_cast<int>(area[2] - 2), static_cast<int>(area[1] + 0.3 * (area[3] - area[1])));
    EXPECT_TRUE(curve_lines(c).empty());
    EXPECT_FALSE(texts(c, "yaxis&&label").empty());
    tcl::call(interp, "update");
}

TEST_F(PlotWindowTest, ClosingAWindowLeavesTheOthersWorking) {
    const std::string first = plot("X", values([](double x) { return x; }));
    const std::string second = plot("-X", values([](double x) { return -x; }));
    const auto commands = words(tcl::call(interp, "info", "commands", "::calcplot::graph*")).size();
    tcl::call(interp, "destroy", first);
    tcl::call(interp, "update");
    EXPECT_EQ(words(tcl::call(interp, "info", "commands", "::calcplot::graph*")).size(), commands - 1);
    EXPECT_EQ(toplevels(), std::set<std::string>{second});
    tcl::call(interp, second + ".bar.reset", "invoke");
    EXPECT_EQ(curve_lines(second + ".c").size(), 1U);
}

TEST_F(PlotWindowTest, TkFailureSurfacesAsRuntimeError) {
    tcl::call(interp, "destroy", ".");
    try {
        calc::show_plot(interp, "f(x) = X", samples(), values([](double x) { return x; }));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STRNE(e.what(), "");
    }
}

} // namespace
