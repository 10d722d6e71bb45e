/**
 * @file test_window.cpp
 * @brief The calculator window on real Tk widgets: editing keys, layout and
 *        styles read back from the widgets, and the key press failure boundary.
 */
#include "calculator_ui.hpp"
#include "tcl_call.hpp"

#include <gtest/gtest.h>
#include <tcl.h>
// After gtest: Tk's X11 headers define macros (None) that gtest's own names would collide with.
#include <X11/Xatom.h>
#include <tk.h>

#include <algorithm>
#include <climits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using calc::CalculatorUI;
namespace tcl = calc::tcl;

/** @brief A window whose backend records what it receives and can be told to throw. */
class WindowTest : public testing::Test {
protected:
    // Texts that "=" handed over, in order. The vector is compared whole, so a repeated or missing
    // call shows up as well as a wrong text.
    std::vector<std::string> counted;
    std::vector<std::string> graphed;
    // Looked at on each call, so a test can switch it on after the window has been built.
    bool throw_on_count = false;
    // Message of the thrown error, read at the moment of the throw; a test may change it between
    // two presses.
    std::string failure = "Neplatný znak ve výrazu: X";
    calc::Backend backend{
        [this](const std::string& text) {
            // The text is recorded before the throw, so a press that fails is still counted.
            counted.push_back(text);
            if (throw_on_count) throw std::runtime_error(failure);
        },
        [this](const std::string& text) { graphed.push_back(text); }};
    std::ostringstream reports;
    // Declared after the backend and the stream because members are initialised in order of
    // declaration and destroyed in reverse: both exist before the window is given them and outlive
    // it.
    CalculatorUI ui{backend, reports};

    /** @brief Widget path of the key with this text, found among the window's buttons. */
    std::string key_path(const std::string& text) {
        // Tk answers with a list of paths separated by spaces, and reading word by word splits it.
        // This holds as long as no widget path contains a space.
        std::istringstream children(tcl::call(ui.interp(), "winfo", "children", "."));
        for (std::string path; children >> path;) {
            // The class is tested first so that -text is asked of buttons alone; a toplevel, such
            // as a plot window, has no such option and would raise a Tcl error.
            if (tcl::call(ui.interp(), "winfo", "class", path) == "Button" &&
                tcl::call(ui.interp(), path, "cget", "-text") == text) {
                return path;
            }
        }
        // Throwing ends the calling test with the key's name, instead of letting it go on with an
        // empty path.
        throw std::runtime_error("no key " + text);
    }

    /** @brief Presses a key through its Tcl command and returns the display text. */
    std::string press(const std::string& key) {
        // "invoke" runs the button's command before it returns, with no pointer or event loop
        // involved, so the display can be read straight afterwards.
        tcl::call(ui.interp(), key_path(key), "invoke");
        return ui.display_text();
    }

    std::string cget(const std::string& path, const char* option) {
        return tcl::call(ui.interp(), path, "cget", option);
    }

    /** @brief Family and size of a widget's font, as "family size". */
    std::string font_of(const std::string& path) {
        // The family is the one Tk really found on this machine, while the size is the one that
        // was asked for. "font configure" accepts named fonts only, so the widget's -font must be
        // the name of one.
        const std::string font = cget(path, "-font");
        return tcl::call(ui.interp(), "font", "actual", font, "-family") + " " +
               tcl::call(ui.interp(), "font", "configure", font, "-size");
    }
};

TEST_F(WindowTest, EditingKeysChangeTheDisplayCharacterByCharacter) {
    struct Step {
        const char* key;
        const char* display;
    };
    // "√" takes three bytes in UTF-8, so these steps also show that "⌫" removes a whole character:
    // "2√9" goes from five bytes to four, then to one. "⌫" and "C" on an empty display leave it
    // empty.
    const std::vector<std::vector<Step>> sequences = {
        {{"7", "7"}, {"+", "7+"}, {"2", "7+2"}, {"⌫", "7+"}, {"C", ""}},
        {{"√", "√"}, {"⌫", ""}},
        {{"⌫", ""}, {"C", ""}},
        {{"2", "2"}, {"√", "2√"}, {"9", "2√9"}, {"⌫", "2√"}, {"⌫", "2"}},
        {{"(", "("}, {"X", "(X"}, {"^", "(X^"}, {".", "(X^."}, {"!", "(X^.!"}, {")", "(X^.!)"}},
    };
    for (const auto& steps : sequences) {
        // One window serves all sequences, so each must start from an empty display.
        ui.set_display("");
        for (const Step& s : steps) EXPECT_EQ(press(s.key), s.display) << "after key " << s.key;
    }
    // A message in the display is ordinary text to the keys: the digit is appended and nothing is
    // cleared first.
    ui.set_display("SYNTAX ERROR");
    EXPECT_EQ(press("5"), "SYNTAX ERROR5");
    // None of the keys pressed above may reach the backend.
    EXPECT_TRUE(counted.empty());
    EXPECT_TRUE(graphed.empty());
}

TEST_F(WindowTest, EqualsAndGraphHandTheTextToTheBackendAndLeaveTheDisplay) {
    ui.set_display("2√9");
    EXPECT_EQ(press("="), "2√9");
    EXPECT_EQ(press("Graph"), "2√9");
    // Comparing with a one-element vector checks both the text and that each key called its own
    // callback exactly once.
    EXPECT_EQ(counted, std::vector<std::string>{"2√9"});
    EXPECT_EQ(graphed, std::vector<std::string>{"2√9"});
}

TEST_F(WindowTest, LongTextKeepsItsEndInViewAndANewResultShowsItsStart) {
    // Even steps press "9" and odd ones "+", giving 40 characters, more than the display can show
    // at its font size.
    for (int i = 0; i < 40; ++i) press(i % 2 ? "+" : "9");
    // Tk puts layout off until it is idle. The visible fractions depend on the widget's width, so
    // the pending work has to run before they are read.
    tcl::call(ui.interp(), "update", "idletasks");
    std::istringstream view(tcl::call(ui.interp(), ".display", "xview"));
    double first = 0, last = 0;
    view >> first >> last;
    // The view is a pair of fractions of the text: a first above 0 means the start has scrolled
    // out, and a last of 1 means the end is visible.
    EXPECT_GT(first, 0.0);
    EXPECT_DOUBLE_EQ(last, 1.0);

    // The view stands at the end from the presses above, so a first of 0 proves that setting a
    // text moves it back to the start.
    ui.set_display(std::string(200, '7'));
    tcl::call(ui.interp(), "update", "idletasks");
    std::istringstream result_view(tcl::call(ui.interp(), ".display", "xview"));
    result_view >> first;
    EXPECT_DOUBLE_EQ(first, 0.0);
}

TEST_F(WindowTest, WindowIsAFixedDarkSixHundredByFourHundred) {
    // Until the window has been laid out and mapped, Tk reports a size of 1, so all pending events
    // are handled first.
    tcl::call(ui.interp(), "update");
    EXPECT_EQ(tcl::call(ui.interp(), "wm", "title", "."), "Orlek Calculator Project");
    // On an ordinary screen; EveryLabelFitsItsKeyAtThisScreensDpi covers the others.
    if (ui.scale() != 1.0) GTEST_SKIP() << "a high-DPI screen makes the window larger";
    EXPECT_EQ(tcl::call(ui.interp(), "winfo", "width", "."), "600");
    EXPECT_EQ(tcl::call(ui.interp(), "winfo", "height", "."), "400");
    EXPECT_EQ(tcl::call(ui.interp(), "wm", "resizable", "."), "0 0");
    EXPECT_EQ(cget(".", "-background"), "#121212");

    const std::map<const char*, const char*> display_options = {
        {"-textvariable", "display_str"}, {"-justify", "left"}, {"-state", "readonly"},
        {"-readonlybackground", "#222222"}, {"-foreground", "#FFFFFF"}, {"-relief", "flat"},
        {"-highlightthickness", "0"}};
    for (const auto& [option, value] : display_options) EXPECT_EQ(cget(".display", option), value) << option;
    const std::string font = font_of(".display");
    EXPECT_TRUE(font == "Consolas 36" || font == "DejaVu Sans Mono 36") << font;
    // A padding with two different sides comes back as a braced list, here 10 on the left and 2 on
    // the right. The span of 6 leaves columns 6 to 9 of the top row to its three keys.
    EXPECT_EQ(tcl::call(ui.interp(), "grid", "info", ".display"),
              "-in . -column 0 -row 0 -columnspan 6 -rowspan 1 -ipadx 0 -ipady 0 -padx {10 2} -pady 10 -sticky nesw");
}

TEST_F(WindowTest, EveryKeySitsInItsCellWithItsColoursAndPaddings) {
    // Where a key belongs in the grid and how it looks. The horizontal padding is either one
    // number for both sides or "left right".
    struct Expected {
        const char* key;
        int row, column, span;
        const char *background, *active, *foreground, *padx;
        int pady;
    };
    // The spans fill all ten columns in each row: the top row has 6 for the display plus 1 + 1 +
    // 2, the last row 2 + 1 + 1 + 1 + 1 + 2 + 2.
    const Expected table[] = {
        {"⌫", 0, 6, 1, "#FF5252", "#DC2626", "#FFFFFF", "2", 8},
        {"C", 0, 7, 1, "#FF5252", "#DC2626", "#FFFFFF", "2", 8},
        {"Graph", 0, 8, 2, "#D1BE5A", "#E0CD69", "#333333", "2 10", 8},
        {"7", 1, 0, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "10 2", 2},
        {"8", 1, 2, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"9", 1, 4, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"+", 1, 6, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "20 2", 2},
        {"-", 1, 8, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2 10", 2},
        {"4", 2, 0, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "10 2", 2},
        {"5", 2, 2, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"6", 2, 4, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"/", 2, 6, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "20 2", 2},
        {"*", 2, 8, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2 10", 2},
        {"1", 3, 0, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "10 2", 2},
        {"2", 3, 2, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"3", 3, 4, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "2", 2},
        {"^", 3, 6, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "20 2", 2},
        {"√", 3, 8, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2 10", 2},
        {"0", 4, 0, 2, "#2C2C2C", "#3A3A3A", "#FFFFFF", "10 2", 2},
        {".", 4, 2, 1, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2", 2},
        {"(", 4, 3, 1, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2", 2},
        {")", 4, 4, 1, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2", 2},
        {"!", 4, 5, 1, "#3D3D3D", "#4D4D4D", "#FFFFFF", "2", 2},
        {"X", 4, 6, 2, "#3D3D3D", "#4D4D4D", "#FFFFFF", "20 2", 2},
        {"=", 4, 8, 2, "#22C55E", "#16A34A", "#FFFFFF", "2 10", 2},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.key);
        const std::string path = key_path(e.key);
        // Writes the padding as Tk prints it: "2" stays as it is, while "20 2" becomes "{20 2}".
        const std::string padx = std::string(e.padx).find(' ') == std::string::npos
                                     ? std::string(e.padx)
                                     : "{" + std::string(e.padx) + "}";
        std::ostringstream expected_grid;
        expected_grid << "-in . -column " << e.column << " -row " << e.row << " -columnspan " << e.span
                      << " -rowspan 1 -ipadx 0 -ipady 0 -padx " << padx << " -pady " << e.pady
                      << " -sticky nesw";
        EXPECT_EQ(tcl::call(ui.interp(), "grid", "info", path), expected_grid.str());
        EXPECT_EQ(cget(path, "-background"), e.background);
        EXPECT_EQ(cget(path, "-activebackground"), e.active);
        EXPECT_EQ(cget(path, "-foreground"), e.foreground);
        // The label keeps its colour while the key is active; just the background changes.
        EXPECT_EQ(cget(path, "-activeforeground"), e.foreground);
        EXPECT_EQ(cget(path, "-relief"), "flat");
        EXPECT_EQ(cget(path, "-borderwidth"), "0");
        EXPECT_EQ(cget(path, "-highlightthickness"), "0");
        const std::string font = font_of(path);
        // The monospaced families draw "⌫" half as tall as a letter; it has a font of its own.
        if (e.key == std::string("⌫")) {
            EXPECT_EQ(font, "DejaVu Sans 18");
        } else {
            EXPECT_TRUE(font == "Consolas 18" || font == "DejaVu Sans Mono 18") << font;
        }
    }
}

TEST_F(WindowTest, GridShareAndLayoutLeaveNoKeyClippedOrOverlapping) {
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(tcl::call(ui.interp(), "grid", "columnconfigure", ".", c, "-weight"), "1");
        // Columns in the same uniform group get widths strictly in proportion to their weights, so
        // with weight 1 each they are equal whatever their contents ask for. "rows" is merely the
        // group's label.
        EXPECT_EQ(tcl::call(ui.interp(), "grid", "columnconfigure", ".", c, "-uniform"), "rows");
    }
    // Weight 0 gives the display row no share of spare height, which goes to the keypad rows.
    EXPECT_EQ(tcl::call(ui.interp(), "grid", "rowconfigure", ".", 0, "-weight"), "0");
    tcl::call(ui.interp(), "update");
    auto geometry = [&](const std::string& key) {
        const std::string p = key_path(key);
        auto num = [&](const char* what) { return std::stoi(tcl::call(ui.interp(), "winfo", what, p)); };
        return std::array<int, 4>{num("x"), num("y"), num("width"), num("height")};
    };
    // The keypad rows share the height below the display equally.
    const int row_height = geometry("7")[3];
    // One pixel of tolerance, since a height that does not divide evenly leaves some rows a pixel
    // taller.
    for (const char* key : {"4", "1", "0"}) EXPECT_NEAR(geometry(key)[3], row_height, 1) << key;
    // The top row fits: nothing overlaps and "Graph" ends inside the window.
    const auto back = geometry("⌫"), clear = geometry("C"), graph = geometry("Graph");
    EXPECT_LE(back[0] + back[2], clear[0]);
    EXPECT_LE(clear[0] + clear[2], graph[0]);
    EXPECT_LE(graph[0] + graph[2], 600);
    // The ten columns are really equal: "7" and "+" are equally wide but for their paddings.
    EXPECT_NEAR(geometry("7")[2] + 12, geometry("+")[2] + 22, 2);
}

TEST_F(WindowTest, EveryLabelFitsItsKeyAtThisScreensDpi) {
    // Run under the usual Xvfb and again under one at 192 DPI (see tests/CMakeLists.txt).
    tcl::call(ui.interp(), "update");
    const double scaling = std::stod(tcl::call(ui.interp(), "tk", "scaling"));
    const int width = std::stoi(tcl::call(ui.interp(), "winfo", "width", "."));
    const int height = std::stoi(tcl::call(ui.interp(), "winfo", "height", "."));
    // Tk's scaling is in pixels per point, and a point is 1/72 inch, so this limit means 120 DPI.
    // At 96 DPI scaling is about 1.33 and the scale stays 1; at 192 DPI it is about 2.67 and the
    // scale must grow.
    if (scaling <= 120.0 / 72.0) {
        EXPECT_EQ(ui.scale(), 1.0);
    } else {
        EXPECT_GE(ui.scale(), 1.5);
    }
    EXPECT_EQ(width, static_cast<int>(600 * ui.scale()));
    EXPECT_EQ(height, static_cast<int>(400 * ui.scale()));
    const auto size = [&](const std::string& path, const char* what) {
        return std::stoi(tcl::call(ui.interp(), "winfo", what, path));
    };
    const auto linespace = [&](const std::string& path) {
        return std::stoi(tcl::call(ui.interp(), "font", "metrics", cget(path, "-font"), "-linespace"));
    };
    // Goes through the program's own key table, so a key added there is checked here too.
    for (const calc::KeySpec& key : calc::kKeys) {
        SCOPED_TRACE(key.text);
        const std::string path = key_path(std::string(key.text));
        const std::string label(key.text);
        EXPECT_LE(std::stoi(tcl::call(ui.interp(), "font", "measure", cget(path, "-font"), label)),
                  size(path, "width"));
        EXPECT_LE(linespace(path), size(path, "height"));
    }
    // The display row holds a full-size line of text.
    EXPECT_LE(linespace(".display"), size(".display", "height"));
    EXPECT_EQ(size(".display", "x") + size(".display", "width") <= width, true);
}

TEST_F(WindowTest, AFailureEscapingTheBackendIsReportedAndTheWindowGoesOn) {
    throw_on_count = true;
    ui.set_display("2X");
    EXPECT_NO_THROW(tcl::call(ui.interp(), key_path("="), "invoke"));  // TCL_OK: no background error
    // Takes the text out and leaves the same stream object empty, so the second report can be read
    // alone further down.
    const std::string report = std::exchange(reports, {}).str();
    EXPECT_NE(report.find("Neplatný znak ve výrazu: X"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    // A failed press leaves the display as it was, and the next key still works on it.
    EXPECT_EQ(ui.display_text(), "2X");
    EXPECT_EQ(press("1"), "2X1");

    // A character quoted from the display cannot split the report or drive the terminal.
    failure = "Neplatný znak ve výrazu: \x1b[2J\n";
    press("=");
    const std::string quoted = reports.str();
    // Control bytes must appear as a backslash, "x" and two hex digits, while the accented letters
    // stay readable. The single newline counted next is the report's own line end.
    EXPECT_NE(quoted.find("Neplatný znak ve výrazu: \\x1B[2J\\x0A"), std::string::npos) << quoted;
    EXPECT_EQ(std::count(quoted.begin(), quoted.end(), '\n'), 1) << quoted;
}

/**
 * @brief Sizes of the icons a toplevel offers the window manager, read from the X server.
 * @return the width of each (each is square), in the order given; empty without an icon
 */
std::vector<int> icon_sizes(Tcl_Interp* in, const std::string& toplevel) {
    // The path must name an existing window, because the result is used without a check for null.
    Tk_Window window = Tk_NameToWindow(in, toplevel.c_str(), Tk_MainWindow(in));
    Display* display = Tk_Display(window);
    // The property is on the wrapper the window manager sees: the toplevel's parent.
    Window root = 0, wrapper = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, Tk_WindowId(window), &root, &wrapper, &children, &count);
    if (children != nullptr) XFree(children);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units; this one is large enough to fetch the whole property
    // in one call. Without the property, the format comes back as 0 and the loop below does not
    // run.
    XGetWindowProperty(display, wrapper, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX / 4, False,
                       XA_CARDINAL, &type, &format, &items, &left, &data);
    std::vector<int> sizes;
    // Each icon: its width, its height, then its pixels; Xlib hands 32-bit items over as longs.
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    // The step skips one icon: a 16x16 one takes 2 + 256 = 258 items, so the next begins 258
    // further on. The bound makes sure both size words are there before they are read.
    for (unsigned long i = 0; format == 32 && i + 2 <= items; i += 2 + words[i] * words[i + 1]) {
        EXPECT_EQ(words[i], words[i + 1]) << "a square icon";
        sizes.push_back(static_cast<int>(words[i]));
    }
    if (data != nullptr) XFree(data);
    return sizes;
}

TEST_F(WindowTest, EveryWindowCarriesTheIcon) {
    const std::vector<double> xs{-1.0, 0.0, 1.0};
    // Plots the identity, whose sampler copies its inputs, to have a second toplevel to look at.
    ui.show_plot("X", xs, xs, [](std::span<const double> at, std::span<double> out) {
        std::copy(at.begin(), at.end(), out.begin());
    });
    // Tk creates the wrapper windows that carry the icons when it maps the toplevels, so the
    // mapping must have happened before they are queried.
    tcl::call(ui.interp(), "update");
    const std::vector<int> calculator = icon_sizes(ui.interp(), ".");
    EXPECT_GE(calculator.size(), 3u);
    EXPECT_TRUE(std::find(calculator.begin(), calculator.end(), 16) != calculator.end());
    EXPECT_TRUE(std::find(calculator.begin(), calculator.end(), 48) != calculator.end());
    std::istringstream children(tcl::call(ui.interp(), "winfo", "children", "."));
    int plots = 0;
    for (std::string path; children >> path;) {
        // A toplevel is its own toplevel, whereas a key or the display answers "."; this leaves
        // the plot windows.
        if (tcl::call(ui.interp(), "winfo", "toplevel", path) != path) continue;
        ++plots;
        EXPECT_EQ(icon_sizes(ui.interp(), path), calculator) << path;
    }
    // Without this count the loop would pass even if no plot window had opened.
    EXPECT_EQ(plots, 1);
}

}  // namespace
