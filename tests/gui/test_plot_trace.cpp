/**
 * @file test_plot_trace.cpp
 * @brief The trace of a plot window on real Tk: near a zero, minimum, maximum
 *        or y-intercept the read-out names it with every digit; elsewhere the
 *        f(x) it shows is the formula at the x it shows. A spike no sample
 *        comes near rises in the window, and its ring names its maximum.
 */
#include "controller_fixture.hpp"
#include "graph_command.hpp"
#include "plot_loader.hpp"
#include "window_probe.hpp"
#include "plot_style.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/** @brief The calculator with a plot window opened by its own Graph key. */
class PlotTraceTest : public ControllerFixture {
protected:
    Tcl_Interp* in = app.window().interp();

    void TearDown() override { EXPECT_EQ(reports.str(), "") << "a binding or a press failed"; }

    /** @brief Presses Graph on a display text; returns the plot window's path. */
    std::string graph(const std::string& formula) {
        app.window().set_display(formula);
        press("Graph");
        tcl::call(in, "update");
        const auto windows = plot_windows();
        return windows.empty() ? "" : windows.back();
    }

    /** @brief What the window shows. */
    calc::PlotWindowState state(const std::string& top) { return calc::plot_window_state(in, top).value(); }

    /** @brief Moves the pointer to a whole pixel of the plot area and returns the read-out. */
    std::string trace_at(const std::string& top, int x, int y) {
        tcl::call(in, "event", "generate", top + ".area", "<Motion>", "-x", x, "-y", y);
        tcl::call(in, "update");
        return state(top).readout;
    }

    /** @brief Whether the pixel of the plot area at a column and row is mostly the curve's colour. */
    bool curve_at(const std::string& top, int x, int y) {
        Display* display = Tk_Display(Tk_MainWindow(in));
        XSync(display, False);
        const auto window = static_cast<Window>(std::stoul(tcl::call(in, "winfo", "id", top + ".area"), nullptr, 0));
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) throw std::runtime_error("cannot read the plot area");
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int red = static_cast<int>((p >> 16) & 0xFF);
        const int green = static_cast<int>((p >> 8) & 0xFF);
        const int blue = static_cast<int>(p & 0xFF);
        // Half of how far the curve's green stands out over the plot's background.
        constexpr auto curve = calc::plot::kCurveColour;
        constexpr auto plot = calc::plot::kPlotColour;
        return 2 * (green - red) >= (curve.green - curve.red) - (plot.green - plot.red) &&
               2 * (green - blue) >= (curve.green - curve.blue) - (plot.green - plot.blue);
    }

    /** @brief The image pixel (its column and row) of a data point. */
    static std::array<int, 2> pixel_of(const calc::PlotWindowState& s, double x, double y) {
        const double px = s.area.left + (x - s.view.x.lo) / (s.view.x.hi - s.view.x.lo) * s.area.width;
        const double py = s.area.top + (s.view.y.hi - y) / (s.view.y.hi - s.view.y.lo) * s.area.height;
        return {static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))};
    }
};

/** @brief The number after a label in a read-out, and one unit of its last digit. */
struct Shown {
    double value = std::nan("");
    double unit = 0;              ///< One in its last digit.
};

Shown number_after(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return {};
    const std::string number = text.substr(at + label.size(), text.find(' ', at + label.size()) - at - label.size());
    Shown shown;
    std::from_chars(number.data(), number.data() + number.size(), shown.value);
    const auto e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    const auto dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const int power = e == std::string::npos ? 0 : std::stoi(number.substr(e + 1));
    shown.unit = std::pow(10.0, power - decimals);
    return shown;
}

/** @brief The formula's value at one x, as the engine computes it. */
double value_at(const calc::GraphOutcome& graph, double x) {
    const std::array<double, 1> xs{x};
    std::array<double, 1> ys{};
    graph.curve(xs, ys);
    return ys[0];
}

TEST_F(PlotTraceTest, PointerNearAZeroSnapsToItAndNamesIt) {
    const std::string top = graph("X^2-2");
    const calc::PlotWindowState s = state(top);
    const auto zero = pixel_of(s, std::sqrt(2.0), 0);
    // Three pixels off to the right and below: the read-out is the zero's, with every digit.
    const std::string readout = trace_at(top, zero[0] + 3, zero[1] + 2);
    ASSERT_EQ(readout.rfind("zero   x = 1.41421356237309", 0), 0U) << readout;
    const double x = number_after(readout, "x = ").value;
    EXPECT_LE(std::fabs(x - std::sqrt(2.0)), 2.3e-16) << readout;
    EXPECT_EQ(number_after(readout, "f(x) = ").value, value_at(calc::prepare_graph("X^2-2"), x)) << readout;

    // The minimum at 0 is also where the curve meets the y axis.
    const auto bottom = pixel_of(s, 0, -2);
    EXPECT_EQ(trace_at(top, bottom[0] - 2, bottom[1]), "minimum, y-intercept   x = 0   f(x) = -2");

    // Twenty pixels away it is an ordinary read-out again.
    EXPECT_EQ(trace_at(top, zero[0] + 20, zero[1]).rfind("x = ", 0), 0U);
}

TEST_F(PlotTraceTest, ShownFIsTheFormulaAtTheShownX) {
    const std::string formula = "1/(X-1)";
    const std::string top = graph(formula);
    const calc::GraphOutcome graph = calc::prepare_graph(formula);
    const calc::PlotWindowState s = state(top);
    for (const double x : {-7.3, -0.5, 0.97, 1.03, 4.2}) {
        const auto at = pixel_of(s, x, 0);
        const std::string readout = trace_at(top, at[0], at[1]);
        const Shown shown_x = number_after(readout, "x = ");
        const Shown shown_f = number_after(readout, "f(x) = ");
        ASSERT_TRUE(std::isfinite(shown_x.value) && std::isfinite(shown_f.value)) << readout;
        // x is the pointer's to within a pixel column, f is the formula there, rounded at its last digit.
        EXPECT_NEAR(shown_x.value, x, (s.view.x.hi - s.view.x.lo) / s.area.width) << readout;
        EXPECT_LE(std::fabs(value_at(graph, shown_x.value) - shown_f.value), shown_f.unit / 2 * (1 + 1e-9)) << readout;
    }
}

} // namespace

namespace {

/** @brief The lines of a label's text. */
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// At the size the window opens with, at its least and widened: the named
// read-out shows whole, its text clear of the button, at any DPI the suite runs at.
TEST_F(PlotTraceTest, TheNamedReadOutShowsWholeBesideTheButtonAtEverySize) {
    const std::string top = graph("X^3-X");
    const double scale = state(top).scale;
    std::istringstream least(tcl::call(in, "wm", "minsize", top));
    int least_w = 0, least_h = 0;
    least >> least_w >> least_h;
    const std::string opened = tcl::call(in, "winfo", "width", top) + "x" + tcl::call(in, "winfo", "height", top);
    const std::string sizes[]{opened, std::to_string(least_w) + "x" + std::to_string(least_h),
                              std::to_string(least_w + 37) + "x" + std::to_string(least_h),
                              std::to_string(static_cast<int>(900 * scale)) + "x" + std::to_string(least_h + 100), opened};
    for (const std::string& size : sizes) {
        tcl::call(in, "wm", "geometry", top, size);
        tcl::call(in, "update");
        const calc::PlotWindowState s = state(top);
        for (const double x : {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}) {
            SCOPED_TRACE(size + " at " + std::to_string(x));
            const auto at = pixel_of(s, x, x * x * x - x);
            const std::string readout = trace_at(top, at[0] + 1, at[1] + 1);
            ASSERT_EQ(readout.rfind(x < 0 ? "maximum   x = -0.577350269" : "minimum   x = 0.577350269", 0), 0U)
                << readout;
            const std::string label = top + ".readout";
            const std::string shown = tcl::call(in, label, "cget", "-text");
            const std::string font = tcl::call(in, label, "cget", "-font");
            const std::vector<std::string> lines = lines_of(shown);
            std::string joined;
            int ink_width = 0;
            for (const std::string& line : lines) {
                joined += (joined.empty() ? "" : "   ") + line;
                ink_width = std::max(ink_width, std::stoi(tcl::call(in, "font", "measure", font, line)));
            }
            EXPECT_EQ(joined, readout) << "every part of the read-out shows, in order";
            const Box text = box_of(in, label);
            const Box button = box_of(in, top + ".reset");
            const int ink_height = static_cast<int>(lines.size()) *
                                   std::stoi(tcl::call(in, "font", "metrics", font, "-linespace"));
            // The label draws its text from its left edge, centred in its height.
            EXPECT_LE(text.x + ink_width, button.x) << shown;
            EXPECT_LE(ink_width, text.width) << shown;
            EXPECT_LE(ink_height, text.height) << shown;
            EXPECT_LE(text.y + text.height, std::stoi(tcl::call(in, "winfo", "height", top))) << shown;
            EXPECT_GE(text.x, 0);
        }
    }
}

TEST_F(PlotTraceTest, ASpikeBetweenTheSamplesRisesAndItsRingNamesItsMaximum) {
    // A millionth wide: no sample of the first view comes within 0.01 of it.
    const std::string top = graph("X^2+5/(1+(1000000*X-271828)^2)");
    const calc::PlotWindowState s = state(top);
    const auto foot = pixel_of(s, 0.271828, 0.271828 * 0.271828);
    const auto peak = pixel_of(s, 0.271828, 5.0);
    ASSERT_GE(foot[1] - peak[1], 10) << "the spike should be many rows tall";
    // Every row from above the parabola up to the peak is the curve's, in the spike's column or beside it.
    for (int row = peak[1] + 1; row < foot[1] - 2; ++row) {
        const bool drawn = curve_at(top, foot[0] - 1, row) || curve_at(top, foot[0], row) || curve_at(top, foot[0] + 1, row);
        EXPECT_TRUE(drawn) << "row " << row << " of the spike's column";
    }
    // Ten columns away the curve is the parabola alone.
    EXPECT_FALSE(curve_at(top, foot[0] + 10, peak[1] + 2));
    // The ring at the top names the maximum with every digit.
    const std::string readout = trace_at(top, peak[0] + 2, peak[1] + 1);
    EXPECT_EQ(readout.rfind("maximum   x = 0.27182", 0), 0U) << readout;
    EXPECT_NEAR(number_after(readout, "f(x) = ").value, 5.0739, 1e-4) << readout;
}

} // namespace
