/**
 * @file test_only_keys.cpp
 * @brief Only the keys get in: no other program on the display can send the
 *        calculator a script, and no X resource can attach code to a widget,
 *        change what it shows or embed the window into another.
 */
#include "app_controller.hpp"
#include "calculator_ui.hpp"
#include "tcl_call.hpp"
#include "window_probe.hpp"

#include <gtest/gtest.h>
// After gtest: Tk's X11 headers define macros (None) that gtest's own names would collide with.
#include "tk_session.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace tcl = calc::tcl;
namespace fs = std::filesystem;

TEST(OnlyKeys, NoOtherProgramCanSendAScript) {
    std::ostringstream trace, reports;
    calc::AppController app{calc::AppController::NoEventLoop{}, trace, reports};
    Tcl_Interp* in = app.window().interp();
    EXPECT_EQ(tcl::call(in, "info", "commands", "send"), "");
    // Without the command the application also leaves the display's registry of
    // send targets, so requests from outside have nowhere to go.
    calc::test::TkSession other;
    const std::string interps = tcl::call(other.interp(), "winfo", "interps");
    EXPECT_EQ(interps.find("orlek-calc"), std::string::npos) << interps;
}

/**
 * @brief X defaults of the test's own: written where Tk reads them when the
 *        display carries no resource database of its own.
 */
class ResourceDatabase : public testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) saved_home = home;
        home = fs::path(testing::TempDir()) / "calc-resources-home";
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
    }

    void TearDown() override {
        if (saved_home) {
            setenv("HOME", saved_home->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        fs::remove_all(home);
    }

    /** @brief Replaces the X defaults; the next Tk application reads them. */
    void write_defaults(const std::string& lines) {
        std::ofstream(home / ".Xdefaults") << lines << "*calcProbe: read\n";
    }

    /** @brief Whether Tk reads ~/.Xdefaults here, judged by a resource only the test writes. */
    static bool database_is_read(Tcl_Interp* in) {
        return tcl::call(in, "option", "get", ".", "calcProbe", "CalcProbe") == "read";
    }

    fs::path home;
    std::optional<std::string> saved_home;
};

TEST_F(ResourceDatabase, CommandsFromResourcesRunNothing) {
    write_defaults("*xScrollCommand: lappend ::ran xscroll\n"
                   "*yScrollCommand: lappend ::ran yscroll\n"
                   "*validate: all\n"
                   "*validateCommand: lappend ::ran validate\n"
                   "*invalidCommand: lappend ::ran invalid\n"
                   "*command: lappend ::ran command\n");
    std::ostringstream trace, reports;
    calc::AppController app{calc::AppController::NoEventLoop{}, trace, reports};
    Tcl_Interp* in = app.window().interp();
    if (!database_is_read(in)) GTEST_SKIP() << "the display has a resource database of its own";
    const auto press = [&](const char* key) { tcl::call(in, "::calc::key", key); };
    for (const char* key : {"1", "+", "2", "=", "C", "X", "^", "2", "Graph"}) press(key);
    tcl::call(in, "update");
    // Scroll the display and every plot canvas, as a user's actions would.
    tcl::call(in, ".display", "xview", "moveto", 0.5);
    tcl::call(in, "update");
    EXPECT_EQ(tcl::call(in, "info", "exists", "::ran"), "0") << tcl::call(in, "set", "::ran");
    EXPECT_EQ(app.window().display_text(), "X^2");
    EXPECT_EQ(reports.str(), "");
}

/** @brief A window of another client on the display, for a resource to name. */
class ForeignWindow {
public:
    ForeignWindow() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) throw std::runtime_error("no X display");
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~ForeignWindow() { XCloseDisplay(display_); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    /** @return the window's id as a resource writes it */
    std::string id() const {
        std::ostringstream hex;
        hex << "0x" << std::hex << window_;
        return hex.str();
    }

private:
    Display* display_;
    Window window_ = 0;
};

TEST_F(ResourceDatabase, NoResourceEmbedsTheWindowOrChangesAKeyAndGraphStillPlots) {
    const ForeignWindow foreign;
    const struct {
        const char* name;
        std::string lines;
    } cases[] = {
        {"focus scripts", "*TakeFocus: lappend ::ran takefocus\n"},
        {"a label's focus script", "*Label.takeFocus: lappend ::ran label-takefocus\n"},
        {"embedding into another client", "*use: " + foreign.id() + "\n"},
        {"embedding into no window", "*use: 0x7ffffff\n"},
        {"another visual and colour map", "*visual: staticgray\n*colormap: new\n"},
        {"an icon on every key", "*Button.image: ::tk::icons::error\n*Button.compound: center\n"},
        {"the display's text on every key", "*Button.textVariable: display_str\n"},
        {"a cursor that does not exist", "*Label.cursor: bogus\n*Button.cursor: bogus\n"},
        {"disabled keys, hidden display", "*Button.state: disabled\n*Entry.show: *\n*Label.state: disabled\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_defaults(c.lines);
        std::ostringstream trace, reports;
        std::optional<calc::AppController> app;
        ASSERT_NO_THROW(app.emplace(calc::AppController::NoEventLoop{}, trace, reports));
        Tcl_Interp* in = app->window().interp();
        if (!database_is_read(in)) GTEST_SKIP() << "the display has a resource database of its own";
        tcl::call(in, "update");
        EXPECT_EQ(tcl::call(in, ".", "cget", "-use"), "");

        // Click the keys as Tk does, then Tab through the window, which asks every widget's focus option.
        std::map<std::string, std::string> key_paths;
        std::istringstream children(tcl::call(in, "winfo", "children", "."));
        for (std::string path; children >> path;) {
            if (tcl::call(in, "winfo", "class", path) == "Button") key_paths[tcl::call(in, path, "cget", "-text")] = path;
        }
        for (const char* key : {"C", "1", "+", "X"}) tcl::call(in, key_paths.at(key), "invoke");
        EXPECT_EQ(app->window().display_text(), "1+X");
        std::string focus = ".";
        for (int i = 0; i < 40; ++i) focus = tcl::call(in, "tk_focusNext", focus);
        EXPECT_EQ(tcl::call(in, "info", "exists", "::ran"), "0") << tcl::call(in, "set", "::ran");

        for (const calc::KeySpec& key : calc::kKeys) {
            const std::string& path = key_paths.at(std::string(key.text));
            EXPECT_EQ(tcl::call(in, path, "cget", "-image"), "") << key.text;
            EXPECT_EQ(tcl::call(in, path, "cget", "-textvariable"), "") << key.text;
        }
        EXPECT_EQ(tcl::call(in, ".display", "cget", "-show"), "");

        tcl::call(in, key_paths.at("Graph"), "invoke");
        tcl::call(in, "update");
        EXPECT_EQ(plot_windows(in).size(), 1u) << reports.str();
        EXPECT_EQ(reports.str(), "");
    }
}

TEST_F(ResourceDatabase, AContainerMainWindowIsRefusedWithAClearReason) {
    write_defaults("*container: 1\n");
    std::ostringstream trace, reports;
    try {
        calc::AppController app{calc::AppController::NoEventLoop{}, trace, reports};
        if (!database_is_read(app.window().interp())) GTEST_SKIP() << "the display has a resource database of its own";
        ADD_FAILURE() << "the calculator started inside a container window";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("container"), std::string::npos) << e.what();
    }
}

}  // namespace
