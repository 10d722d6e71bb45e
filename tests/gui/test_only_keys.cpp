/**
 * @file test_only_keys.cpp
 * @brief Only the keys get in: no other program on the display can send the
 *        calculator a script, and no X resource can attach code to a widget.
 */
#include "app_controller.hpp"
#include "tcl_call.hpp"

#include <gtest/gtest.h>
// After gtest: Tk's X11 headers define macros (None) that gtest's own names would collide with.
#include "tk_session.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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
 * @brief Resources that would run a script if a widget took them, written where
 *        Tk reads them when the display carries no resource database of its own.
 */
class ResourceDatabase : public testing::Test {
protected:
    /** @brief A home directory of the test's own, with hostile X defaults in it. */
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) saved_home = home;
        home = fs::path(testing::TempDir()) / "calc-resources-home";
        fs::create_directories(home);
        std::ofstream(home / ".Xdefaults") << "*xScrollCommand: lappend ::ran xscroll\n"
                                              "*yScrollCommand: lappend ::ran yscroll\n"
                                              "*validate: all\n"
                                              "*validateCommand: lappend ::ran validate\n"
                                              "*invalidCommand: lappend ::ran invalid\n"
                                              "*command: lappend ::ran command\n";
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

    fs::path home;
    std::optional<std::string> saved_home;
};

TEST_F(ResourceDatabase, CommandsFromResourcesRunNothing) {
    std::ostringstream trace, reports;
    calc::AppController app{calc::AppController::NoEventLoop{}, trace, reports};
    Tcl_Interp* in = app.window().interp();
    if (tcl::call(in, "option", "get", ".display", "xScrollCommand", "ScrollCommand").empty()) {
        GTEST_SKIP() << "the display has a resource database of its own, so ~/.Xdefaults is not read";
    }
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

}  // namespace
