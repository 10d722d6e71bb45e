/**
 * @file test_desktop_scale.cpp
 * @brief The windows' growth follows the desktop: the DPI a desktop publishes
 *        (Xft.dpi, a settings manager's Xft/DPI) where the screen says less,
 *        and a screen too small for the grown calculator.
 */
#include "app_controller.hpp"
#include "plot_loader.hpp"
#include "plot_style.hpp"
#include "tcl_call.hpp"
#include "theme.hpp"
#include "window_probe.hpp"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/** @brief Sets root window properties for one test on a connection of its own, and puts them back. */
class DesktopScaleTest : public testing::Test {
protected:
    Display* display = XOpenDisplay(nullptr);
    Window root = DefaultRootWindow(display);

    ~DesktopScaleTest() override {
        if (saved_resources_) {
            set_resources(*saved_resources_);
        } else {
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        }
        if (settings_owner_ != None) XDestroyWindow(display, settings_owner_);
        XCloseDisplay(display);
    }

    /** @brief Puts a resource database string on the root window, as xrdb does. */
    void set_resources(const std::string& resources) {
        if (!saved_resources_) {
            const char* now = XResourceManagerString(display);
            saved_resources_ = now != nullptr ? now : "";
            if (now == nullptr) saved_resources_.reset();
        }
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(display, False);
    }

    /** @brief Acts as a settings manager that publishes one integer setting. */
    void run_settings_manager(const std::string& name, std::int32_t value) {
        settings_owner_ = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        std::vector<unsigned char> bytes{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        bytes.push_back(static_cast<unsigned char>(name.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), name.begin(), name.end());
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        for (const std::uint32_t word : {1U, static_cast<std::uint32_t>(value)}) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
        }
        const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(display, settings_owner_, settings, settings, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
        XSetSelectionOwner(display, XInternAtom(display, "_XSETTINGS_S0", False), settings_owner_, CurrentTime);
        XSync(display, False);
    }

    /** @brief A calculator started now, as the program starts it. */
    static std::unique_ptr<calc::AppController> start(std::ostringstream& trace, std::ostringstream& reports) {
        return std::make_unique<calc::AppController>(calc::AppController::NoEventLoop{}, trace, reports);
    }

    /** @brief The growth of a plot opened by the calculator's Graph key. */
    static double plot_scale(calc::AppController& app) {
        Tcl_Interp* in = app.window().interp();
        app.window().set_display("X^2");
        tcl::call(in, "::calc::key", "Graph");
        tcl::call(in, "update");
        const std::vector<std::string> plots = plot_windows(in);
        if (plots.empty()) return 0;
        return calc::plot_window_state(in, plots.back()).value().scale;
    }

private:
    std::optional<std::string> saved_resources_;
    Window settings_owner_ = None;
};

/** @brief The step the calculator grows by on this screen without any desktop setting. */
double plain_scale() {
    std::ostringstream trace, reports;
    calc::AppController app(calc::AppController::NoEventLoop{}, trace, reports);
    return app.window().scale();
}

TEST_F(DesktopScaleTest, ADesktopsXftDpiScalesBothWindowsWhereTheScreenSaysLess) {
    const double screen_dpi = DisplayWidth(display, 0) * 25.4 / DisplayWidthMM(display, 0);
    if (screen_dpi > 150) GTEST_SKIP() << "the screen itself is of more than 144 DPI";
    const double plain = plain_scale();
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"Xft.dpi resource", [&] { set_resources("Xft.antialias:\t1\nXft.dpi:\t192\n"); }},
        {"settings manager", [&] { run_settings_manager("Xft/DPI", 192 * 1024); }},
    };
    for (const auto& [name, publish] : ways) {
        SCOPED_TRACE(name);
        publish();
        std::ostringstream trace, reports;
        const auto app = start(trace, reports);
        // Twice the design where the screen holds it, else the largest step it does.
        EXPECT_GT(app->window().scale(), plain);
        EXPECT_EQ(plot_scale(*app), app->window().scale());
        EXPECT_EQ(reports.str(), "");
    }
}

TEST_F(DesktopScaleTest, TheScreensOwnDpiCountsWhereItIsLarger) {
    const double plain = plain_scale();
    set_resources("Xft.dpi:\t48\n");
    std::ostringstream trace, reports;
    const auto app = start(trace, reports);
    EXPECT_EQ(app->window().scale(), plain);
    EXPECT_EQ(plot_scale(*app), plain);
}

// Run on a 1366x768 screen of 192 DPI (see tests/CMakeLists.txt): twice the design
// would not fit, one and a half times does.
TEST_F(DesktopScaleTest, TheCalculatorsFrameFitsTheScreen) {
    std::ostringstream trace, reports;
    const auto app = start(trace, reports);
    Tcl_Interp* in = app->window().interp();
    tcl::call(in, "update");
    const auto n = [&](const char* what) { return std::stoi(tcl::call(in, "winfo", what, ".")); };
    // The frame: the window with its decorations, from the window manager's frame window if there is one.
    Window frame = std::stoul(tcl::call(in, "wm", "frame", "."), nullptr, 0);
    XWindowAttributes a{};
    XGetWindowAttributes(display, frame, &a);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, frame, root, 0, 0, &x, &y, &child);
    const int screen_w = n("screenwidth");
    const int screen_h = n("screenheight");
    EXPECT_LE(a.width, screen_w);
    EXPECT_LE(a.height, screen_h);
    EXPECT_EQ(n("width"), static_cast<int>(600 * app->window().scale()));
    EXPECT_EQ(n("height"), static_cast<int>(400 * app->window().scale()));
    // The fonts were made for the step taken, so every label still fits its key.
    const double scaling = std::stod(tcl::call(in, "tk", "scaling"));
    EXPECT_EQ(calc::theme::window_scale(scaling), app->window().scale());
    EXPECT_EQ(plot_scale(*app), app->window().scale());
}

}  // namespace
