/**
 * @file test_only_keys.cpp
 * @brief Only the keys get in: no other program on the display can send the
 *        calculator a script, and no X resource can attach code to a widget,
 *        change what it shows or how it looks, embed the window into another
 *        or stop either window from opening.
 */
#include "app_controller.hpp"
#include "calculator_ui.hpp"
#include "tcl_call.hpp"
#include "tk_options.hpp"
#include "window_probe.hpp"

#include <gtest/gtest.h>
// After gtest: Tk's X11 headers define macros (None) that gtest's own names would collide with.
#include "tk_session.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <span>
#include <string>
#include <vector>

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

/** @brief Whether the display holds a resource database of its own, which Tk reads instead of ~/.Xdefaults. */
bool display_has_own_database() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const bool own = XResourceManagerString(display) != nullptr;
    XCloseDisplay(display);
    return own;
}

/** @brief A text with the plot window's name ("plot7", in its path and command) written "plot". */
std::string unnumbered(std::string text, const std::string& plot) {
    const std::string name = plot.substr(1);
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 4)) {
        text.replace(at, name.size(), "plot");
    }
    return text;
}

/**
 * @brief The options a widget's configure lists, each as its five fields
 *        (option, resource, class, default, value); aliases such as -bd are left out.
 */
std::vector<std::array<std::string, 5>> options_of(Tcl_Interp* in, const std::string& widget) {
    tcl::call(in, widget, "configure");
    Tcl_Obj* listed = Tcl_GetObjResult(in);
    Tcl_IncrRefCount(listed);
    int count = 0;
    Tcl_Obj** items = nullptr;
    Tcl_ListObjGetElements(nullptr, listed, &count, &items);
    std::vector<std::array<std::string, 5>> options;
    for (int k = 0; k < count; ++k) {
        int fields = 0;
        Tcl_Obj** field = nullptr;
        Tcl_ListObjGetElements(nullptr, items[k], &fields, &field);
        if (fields != 5) continue;
        std::array<std::string, 5>& o = options.emplace_back();
        for (std::size_t f = 0; f < o.size(); ++f) o[f] = Tcl_GetString(field[f]);
    }
    Tcl_DecrRefCount(listed);
    return options;
}

/** @brief Every option's value of every widget of both windows, by path and option, the plot window unnumbered. */
std::map<std::string, std::string> look(Tcl_Interp* in, const std::string& plot) {
    std::map<std::string, std::string> values;
    std::vector<std::string> paths{"."};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::istringstream children(tcl::call(in, "winfo", "children", paths[i]));
        for (std::string child; children >> child;) paths.push_back(child);
        // The plot area is a bare window, with no options.
        if (tcl::call(in, "info", "commands", paths[i]).empty()) continue;
        const std::string name = unnumbered(paths[i], plot);
        for (const auto& o : options_of(in, paths[i])) values[name + " " + o[0]] = unnumbered(o[4], plot);
    }
    return values;
}

TEST_F(ResourceDatabase, NoValueStopsEitherWindowOrChangesHowItLooks) {
    if (display_has_own_database()) GTEST_SKIP() << "the display has a resource database of its own";
    // Opens the calculator and one plot under the resources; returns the look of both.
    unsigned last_plot = 0;
    const auto open_both = [&](const std::string& lines) {
        write_defaults(lines);
        std::ostringstream trace, reports;
        std::optional<calc::AppController> app;
        EXPECT_NO_THROW(app.emplace(calc::AppController::NoEventLoop{}, trace, reports));
        if (!app) return std::map<std::string, std::string>{};
        Tcl_Interp* in = app->window().interp();
        for (const char* key : {"X", "^", "2", "Graph"}) tcl::call(in, "::calc::key", key);
        tcl::call(in, "update");
        const std::vector<std::string> plots = plot_windows(in);
        EXPECT_EQ(plots.size(), 1u) << reports.str();
        EXPECT_EQ(reports.str(), "");
        EXPECT_EQ(app->window().display_text(), "X^2");
        if (plots.size() != 1) return std::map<std::string, std::string>{};
        last_plot = static_cast<unsigned>(std::stoul(plots[0].substr(std::string(".plot").size())));
        return look(in, plots[0]);
    };
    const std::map<std::string, std::string> plain = open_both("");
    ASSERT_FALSE(plain.empty());
    const std::string font = "xft:DejaVu Sans Mono:pixelsize=14";
    const struct {
        const char* name;
        std::function<std::string()> lines;  ///< made when the case runs: a plot window's name is its number
    } cases[] = {
        {"a font Tk cannot read, for every class", [&] { return "*font: " + font + "\n"; }},
        {"colours Tk does not know",
         [] {
             return "*background: nosuch\n*foreground: nosuch\n*activeBackground: nosuch\n*highlightColor: nosuch\n"
                    "*readonlyBackground: nosuch\n*selectBackground: nosuch\n*insertBackground: nosuch\n";
         }},
        {"sizes that are no sizes",
         [] {
             return "*borderWidth: huge\n*highlightThickness: x\n*padX: wide\n*padY: tall\n*width: wide\n"
                    "*height: tall\n*wrapLength: long\n*insertWidth: x\n";
         }},
        {"booleans and numbers that are neither",
         [] { return "*exportSelection: maybe\n*container: maybe\n*underline: first\n*repeatDelay: soon\n"; }},
        {"a cursor that does not exist", [] { return "*cursor: bogus\n"; }},
        {"names Tk does not know",
         [] {
             return "*relief: wobbly\n*overRelief: wobbly\n*justify: sideways\n*anchor: middle\n*compound: mixed\n"
                    "*state: half\n*default: maybe\n*validate: sometimes\n";
         }},
        {"values by option class", [&] { return "*Background: nosuch\n*Font: " + font + "\n*Cursor: bogus\n"; }},
        {"values per widget class",
         [&] {
             return "*Button.background: nosuch\n*Entry.font: " + font + "\n*Label.cursor: bogus\n"
                    "*Entry.exportSelection: maybe\n*Orlek-calc.relief: wobbly\n*Orlek-calc.container: maybe\n";
         }},
        {"values for the plot window",
         [&] {
             const std::string plot = "*plot" + std::to_string(last_plot + 1);
             return plot + ".background: nosuch\n" + plot + ".readout.font: " + font + "\n" + plot +
                    ".reset.cursor: bogus\n" + plot + ".reset.overRelief: wobbly\n";
         }},
        {"a container main window", [] { return "*container: 1\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned next_plot = last_plot + 1;
        const std::map<std::string, std::string> seen = open_both(c.lines());
        EXPECT_EQ(last_plot, next_plot) << "the plot window's resources named another window";
        for (const auto& [option, value] : plain) {
            const auto found = seen.find(option);
            EXPECT_TRUE(found != seen.end() && found->second == value)
                << option << " is " << (found != seen.end() ? found->second : "missing") << ", not " << value;
        }
    }
}

TEST(TkOptions, EveryOptionTkLooksUpIsInTheTables) {
    calc::test::TkSession session;
    Tcl_Interp* in = session.interp();
    namespace tk = calc::tk;
    std::vector<tk::Option> toplevel(std::begin(tk::kToplevelOptions), std::end(tk::kToplevelOptions));
    toplevel.insert(toplevel.end(), std::begin(tk::kToplevelCreationOptions), std::end(tk::kToplevelCreationOptions));
    const struct {
        const char* command;
        std::span<const tk::Option> table;
    } classes[] = {{"label", tk::kLabelOptions},
                   {"button", tk::kButtonOptions},
                   {"entry", tk::kEntryOptions},
                   {"toplevel", toplevel}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.command);
        tcl::call(in, c.command, ".probe");
        const auto options = options_of(in, ".probe");
        for (const auto& o : options) {
            const auto in_table = std::find_if(c.table.begin(), c.table.end(), [&](const tk::Option& t) {
                return t.option == o[0] && t.resource == o[1] && t.resource_class == o[2];
            });
            EXPECT_NE(in_table, c.table.end()) << o[0];
        }
        EXPECT_EQ(options.size(), c.table.size());
        tcl::call(in, "destroy", ".probe");
    }
}

}  // namespace
