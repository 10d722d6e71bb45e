/**
 * @file calculator_ui.cpp
 * @brief The calculator window on Tk: display, keypad, key dispatch and the
 *        boundary where failures of a key press are reported.
 */
#include "calculator_ui.hpp"

#include "icon.hpp"
#include "plot_loader.hpp"
#include "tcl_call.hpp"
#include "text.hpp"
#include "tk_options.hpp"
#include "theme.hpp"
#include "x_desktop.hpp"
// After the plot headers (through plot_loader.hpp and x_desktop.hpp): Xlib's macros (Above, Below) would
// rename their words.
#include "gone_window_errors.hpp"

#include <X11/Xresource.h>
#include <fontconfig/fontconfig.h>
#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <utility>

namespace calc {

const KeySpec kKeys[25] = {
    {"⌫", 0, 6, 1}, {"C", 0, 7, 1}, {"Graph", 0, 8, 2},
    {"7", 1, 0, 2}, {"8", 1, 2, 2}, {"9", 1, 4, 2}, {"+", 1, 6, 2}, {"-", 1, 8, 2},
    {"4", 2, 0, 2}, {"5", 2, 2, 2}, {"6", 2, 4, 2}, {"/", 2, 6, 2}, {"*", 2, 8, 2},
    {"1", 3, 0, 2}, {"2", 3, 2, 2}, {"3", 3, 4, 2}, {"^", 3, 6, 2}, {"√", 3, 8, 2},
    {"0", 4, 0, 2}, {".", 4, 2, 1}, {"(", 4, 3, 1}, {")", 4, 4, 1}, {"!", 4, 5, 1},
    {"X", 4, 6, 2}, {"=", 4, 8, 2},
};

namespace {

constexpr const char* kTitle = "Orlek Calculator Project";
constexpr int kWidth = 600;   ///< window width of the design, in pixels
constexpr int kHeight = 400;  ///< window height of the design, in pixels
/** @brief Points per inch: Tk's scaling is a DPI over this. */
constexpr double kPointsPerInch = 72.0;
constexpr const char* kDisplayVar = "display_str";
constexpr const char* kDisplayPath = ".display";
constexpr const char* kMessagePath = ".message";
constexpr const char* kMarkerPath = ".more";
constexpr const char* kKeyCommand = "::calc::key";
std::string key_path(std::size_t index) { return ".key" + std::to_string(index); }
constexpr const char* kRefitCommand = "::calc::refit";
constexpr const char* kBackgroundErrorCommand = "::calc::background_error";
constexpr const char* kPreferredFont = theme::kMonoFamily;
constexpr const char* kFallbackFont = theme::kMonoFallbackFamily;
constexpr int kColumns = 10;
constexpr int kKeypadRows = 4;
constexpr int kDisplayColumns = 6;
constexpr int kDisplayPadLeft = 10;
constexpr int kDisplayPadRight = 2;
constexpr int kDisplayPadY = 10;
/** @brief Vertical padding of a keypad key: with the display's, the gap the message line sits in. */
constexpr int kKeyPadY = 2;

/** @brief Gap between the message line's text and the display's right edge, in design pixels. */
constexpr int kMessageInset = 3;
/** @brief Smallest size a message line shrinks to when a long one would not fit the display's width. */
constexpr int kMessageFontFloor = 7;
/** @brief What stands at the display's edge where a text too long to show goes on. */
constexpr const char* kMarkerText = "…";

/** @brief Whether Tk's send command stays (for black-box automation builds only). */
constexpr bool kKeepSend = CALC_TK_SEND;

/** @brief Smallest size the display's font shrinks to for a long text: still readable. */
constexpr int kDisplayFontFloor = 14;

// The window's named fonts, so a size is changed in one place and every user follows.
using theme::FontSpec;
constexpr FontSpec kDisplayFont{"CalcDisplay", 36, nullptr};
constexpr FontSpec kKeyFont{"CalcKey", 18, nullptr};
/** @brief Prose in a proportional face: a whole sentence fits under the display. */
constexpr FontSpec kMessageFont{"CalcMessage", 9, theme::kSansFamily};
/**
 * @brief The "⌫" key's font: the monospaced families squeeze that glyph to half
 *        the height of a letter, DejaVu Sans draws it as tall as "C".
 */
constexpr FontSpec kBackspaceFont{"CalcBackspace", 18, theme::kSansFamily};
/** @brief The marker stands beside text at the floor size and matches it. */
constexpr FontSpec kMarkerFont{"CalcMore", kDisplayFontFloor, nullptr};
constexpr std::array<FontSpec, 5> kFonts{kDisplayFont, kKeyFont, kMessageFont, kBackspaceFont, kMarkerFont};

/** @brief The widget classes the calculator makes, with every option of each. */
const struct {
    const char* widget_class;
    std::span<const tk::Option> options;
} kWidgetClasses[] = {{"Label", tk::kLabelOptions}, {"Button", tk::kButtonOptions}, {"Entry", tk::kEntryOptions}};

/**
 * @brief Words for Tk_Init that keep the main window off the option database.
 * @details Tk_Init creates the main window before any code of ours runs, and
 *          takes its -use, -visual and -colormap from the database unless the
 *          arguments give them; a -use from there would embed the calculator
 *          into another client's window. An empty -use means none.
 */
Tcl_Obj* main_window_arguments() {
    return tcl::list({tcl::obj("-use"), tcl::obj(""), tcl::obj("-visual"), tcl::obj("default"),
                      tcl::obj("-colormap"), tcl::obj("")});
}

/** @brief Why a start whose main window is a container cannot go on. */
constexpr const char* kContainerFailure =
    "the X resource database makes the main window a container for another program's window (a \"container\" "
    "resource); the calculator cannot start in it";

/**
 * @brief A new interpreter with Tcl and Tk started and the main window made.
 * @param failure set to why, when it cannot start
 * @return the interpreter, or null
 */
Tcl_Interp* try_start_tk(std::string& failure) {
    Tcl_Interp* in = Tcl_CreateInterp();
    // The program's name gives the window its class and application name.
    Tcl_SetVar2Ex(in, "argv0", nullptr, tcl::obj(theme::kProgramName), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(in, "argv", nullptr, main_window_arguments(), TCL_GLOBAL_ONLY);
    if (Tcl_Init(in) != TCL_OK || Tk_Init(in) != TCL_OK) {
        failure = Tcl_GetStringResult(in);
    } else if (tcl::call(in, ".", "cget", "-container") == "1") {
        // Tk_Init takes no argument for this one, and it cannot change once the window exists.
        failure = kContainerFailure;
    } else {
        return in;
    }
    Tcl_DeleteInterp(in);
    return nullptr;
}

/**
 * @brief Keeps HOME pointing where no file can be while it lives.
 * @details Where the display holds no resource database of its own, Tk reads
 *          ~/.Xdefaults instead; with HOME there, it reads nothing. The display
 *          connection is Tk's, already open, so no X authority file is looked
 *          for meanwhile; fontconfig, which also reads HOME, is started first.
 */
class HomeAside {
public:
    HomeAside() {
        if (const char* home = std::getenv("HOME")) home_ = home;
        FcInit();
        ::setenv("HOME", "/dev/null", 1);
    }
    ~HomeAside() {
        if (home_) {
            ::setenv("HOME", home_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    HomeAside(const HomeAside&) = delete;
    HomeAside& operator=(const HomeAside&) = delete;

private:
    std::optional<std::string> home_;
};

/**
 * @brief What a resource database gives the main window's options, as "name: value" entries.
 * @param text the database, as the display holds it (RESOURCE_MANAGER, set with xrdb)
 * @return them, each quoted, ", " between them; empty when it gives none
 */
std::string main_window_resources(const char* text) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(text);
    std::string entries;
    using Options = std::span<const tk::Option>;
    for (const Options table : {Options(tk::kToplevelOptions), Options(tk::kToplevelCreationOptions)}) {
        for (const tk::Option& o : table) {
            const std::string name = std::string(theme::kProgramName) + "." + o.resource;
            const std::string resource_class = std::string(theme::kWindowClass.data()) + "." + o.resource_class;
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, name.c_str(), resource_class.c_str(), &type, &value) && value.addr) {
                entries += (entries.empty() ? "\"" : ", \"") + std::string(o.resource) + ": " + value.addr + "\"";
            }
        }
    }
    XrmDestroyDatabase(database);
    return entries;
}

/**
 * @brief Starts Tcl and Tk and makes the main window, whatever resource database the user has.
 * @details Tk_Init reads the main window's options from the resource database
 *          before the program can enter values of its own: one it cannot parse
 *          (a bad background or cursor for every class) fails it, and so does
 *          a "container" resource, which the program refuses. The program gives
 *          the main window every option itself, so a start without the database
 *          loses nothing: where the database comes from ~/.Xdefaults, a second
 *          start leaves it out. The display's own database (RESOURCE_MANAGER)
 *          cannot be left out; then the failure names what it gives the main
 *          window and how to mend it.
 * @return the interpreter
 * @exception std::runtime_error when Tk cannot start (without a display, say)
 */
Tcl_Interp* start_tk() {
    std::string failure;
    if (Tcl_Interp* in = try_start_tk(failure)) return in;
    Display* display = XOpenDisplay(nullptr);
    // Without a display no resource is to blame.
    if (display == nullptr) throw std::runtime_error(failure);
    const char* database = XResourceManagerString(display);
    const bool own_database = database != nullptr;
    const std::string entries = own_database ? main_window_resources(database) : "";
    XCloseDisplay(display);
    if (!own_database) {
        const HomeAside without_xdefaults;
        std::string again;
        if (Tcl_Interp* in = try_start_tk(again)) return in;
    }
    if (entries.empty()) throw std::runtime_error(failure);
    throw std::runtime_error(failure + ": the display's X resources set the main window's " + entries +
                             "; correct or remove them (xrdb -query lists them, xrdb -remove clears them all) and "
                             "start the calculator again");
}

/**
 * @brief Whether fontconfig, which Tk draws its fonts through, has a font of this family.
 * @details Asks for the one family, as a list of its fonts' family names: neither
 *          listing every family (font families) nor matching a font that would then
 *          be loaded (font actual) costs start-up as little.
 */
bool family_installed(const char* family) {
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, static_cast<char*>(nullptr));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = pattern != nullptr && fields != nullptr ? FcFontList(nullptr, pattern, fields) : nullptr;
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    if (fields != nullptr) FcObjectSetDestroy(fields);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found;
}

bool is_operator_coloured(const KeySpec& key) {
    static constexpr std::array<std::string_view, 5> punctuation = {".", ",", "(", ")", "!"};
    return key.column >= 6 ||
           std::find(punctuation.begin(), punctuation.end(), key.text) != punctuation.end();
}

std::string without_last_character(const std::string& text) {
    const std::vector<std::size_t> starts = text::char_starts(text);
    return starts.empty() ? text : text.substr(0, starts.back());
}

int text_width(Tcl_Interp* in, const char* font_name, const std::string& text) {
    return std::stoi(tcl::call(in, "font", "measure", font_name, text));
}

int text_width(Tcl_Interp* in, const std::string& family, int size, const std::string& text) {
    return std::stoi(tcl::call(in, "font", "measure", tcl::list({tcl::obj(family), tcl::obj(size)}), text));
}

/** @brief Resizes a named font; Tk lays out every widget of the font again even when the size is the same. */
void set_font_size(Tcl_Interp* in, const char* font_name, int size) {
    if (tcl::call(in, "font", "configure", font_name, "-size") != std::to_string(size)) {
        tcl::call(in, "font", "configure", font_name, "-size", size);
    }
}

/** @brief A font size for a text in a room. */
struct Fit {
    int size;    ///< points
    bool whole;  ///< whether the whole text fits at that size
};

/**
 * @brief The largest size from @p full down to @p floor at which the text fits the room.
 * @return that size, or the floor when the text fits at none
 */
Fit fit_text(Tcl_Interp* in, const std::string& family, const std::string& text, int room, int full, int floor) {
    const int at_full = text_width(in, family, full, text);
    if (at_full <= room) return {full, true};
    // Text width scales almost linearly with the size; hinting may need a step either way.
    int size = std::clamp(static_cast<int>(full * static_cast<double>(room) / at_full), floor, full - 1);
    while (size > floor && text_width(in, family, size, text) > room) --size;
    while (size + 1 < full && text_width(in, family, size + 1, text) <= room) ++size;
    return {size, text_width(in, family, size, text) <= room};
}

/** @brief Whole characters at one end of a text, and their width. */
struct Span {
    std::size_t count;  ///< characters
    int width;          ///< pixels
};

/**
 * @brief The most whole characters from one end of the text that fit the room.
 * @param starts the text's character starts (text::char_starts())
 * @param from_end count from the text's end instead of its beginning
 */
Span characters_in_room(Tcl_Interp* in, const char* font_name, const std::string& text,
                        const std::vector<std::size_t>& starts, int room, bool from_end) {
    const std::size_t total = starts.size();
    const auto width_of = [&](std::size_t n) {
        if (n == 0) return 0;
        return text_width(in, font_name, from_end ? text.substr(starts[total - n])
                                                   : text.substr(0, n < total ? starts[n] : text.size()));
    };
    // Start from the average width, then step: a few measurements even for thousands of characters.
    const int whole = width_of(total);
    std::size_t n = whole <= 0 ? 0 : std::min(total, total * static_cast<std::size_t>(std::max(room, 0)) /
                                                         static_cast<std::size_t>(whole));
    int width = width_of(n);
    while (n > 0 && width > room) width = width_of(--n);
    for (int more = 0; n < total && (more = width_of(n + 1)) <= room; width = more) ++n;
    return {n, width};
}

/** @brief The note under a result cut short: how much of it is in view. */
std::string cut_note(const std::string& text, std::size_t shown, std::size_t total) {
    const bool number = text.find_first_not_of("-0123456789") == std::string::npos;
    return "Showing " + std::to_string(shown) + " of " + std::to_string(total) + (number ? " digits" : " characters") +
           " — select and copy for all";
}

/**
 * @brief The Tcl command behind every key: the boundary of one key press.
 * @details Whatever escapes the press is reported here and the press ends;
 *          returning TCL_OK keeps Tk's background-error dialog away.
 * @return TCL_OK always, TCL_ERROR only for a malformed call
 */
int key_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "text");
        return TCL_ERROR;
    }
    auto* ui = static_cast<CalculatorUI*>(data);
    const std::string txt = Tcl_GetString(objv[1]);
    try {
        ui->on_click(txt);
    } catch (const std::exception& e) {
        ui->report("Key \"" + txt + "\" failed: " + e.what());
    } catch (...) {
        ui->report("Key \"" + txt + "\" failed: unknown error");
    }
    return TCL_OK;
}

/**
 * @brief Handler of errors raised by event bindings (of the plot windows, say).
 * @details Reports on one line of standard error instead of Tk's error dialog,
 *          so a failing binding never blocks the program.
 */
int background_error_command(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    static_cast<CalculatorUI*>(data)->report(std::string("Background error: ") +
                                             (objc > 1 ? Tcl_GetString(objv[1]) : ""));
    return TCL_OK;
}

/** @brief The display's <Configure> binding: its size is known only once it is laid out. */
int refit_command(ClientData data, Tcl_Interp*, int, Tcl_Obj* const[]) {
    auto* ui = static_cast<CalculatorUI*>(data);
    try {
        ui->refit_display();
    } catch (const std::exception& e) {
        ui->report(std::string("Display failed: ") + e.what());
    }
    return TCL_OK;
}

/**
 * @brief Loads and readies the plot windows while the user is still typing a formula.
 * @details Their libraries (cairo, pango and what they bring) are most of the
 *          program's size, so a calculator that never plots never loads them.
 */
void prepare_plots(ClientData data) {
    auto* ui = static_cast<CalculatorUI*>(data);
    try {
        prepare_plot_windows(ui->interp());
    } catch (const std::exception& e) {
        // The first plot then does this work itself, and says what fails.
        ui->report(std::string("Plot windows not prepared: ") + e.what());
    }
}

/**
 * @brief Defers prepare_plots() by one more idle round.
 * @details The key's new display text is drawn in this round; the preparation
 *          waits until it is on screen.
 */
void prepare_plots_after_drawing(ClientData data) { Tcl_DoWhenIdle(prepare_plots, data); }


/**
 * @brief The largest step of the windows' growth, up to @p wanted, at which the
 *        calculator's frame fits the area windows may cover.
 * @param frame the decorations the window manager will give it
 */
double fitting_scale(double wanted, const plot::ScreenRect& area, const plot::FrameExtents& frame) {
    for (double s = wanted; s > 1; s -= theme::kScaleStep) {
        if (std::lround(kWidth * s) + frame.left + frame.right <= area.width &&
            std::lround(kHeight * s) + frame.top + frame.bottom <= area.height) {
            return s;
        }
    }
    return 1;
}

/**
 * @brief Sets Tk's scaling for the desktop and returns the windows' growth.
 * @details The screen's millimetres give Tk its scaling; a desktop scaled in
 *          its settings (GNOME, KDE) keeps the screen at 96 DPI and publishes
 *          its own DPI as Xft.dpi or XSETTINGS' Xft/DPI, which wins where it is
 *          larger. The step is then lowered until the calculator's frame fits
 *          the work area, and the scaling set to that step, so the fonts keep
 *          to their keys. The plot windows take their step from the scaling:
 *          both windows grow alike. Before any font is made.
 * @return the step: 1, 1.5, 2, ...
 */
double follow_desktop_scale(Tcl_Interp* in) {
    double tk_scaling = 1.0;
    Tcl_GetDouble(nullptr, tcl::call(in, "tk", "scaling").c_str(), &tk_scaling);
    const Tk_Window main = Tk_MainWindow(in);
    Display* dpy = Tk_Display(main);
    const int screen = Tk_ScreenNumber(main);
    if (const std::optional<double> dpi = desktop::desktop_dpi(dpy, screen); dpi && *dpi / kPointsPerInch > tk_scaling) {
        tk_scaling = *dpi / kPointsPerInch;
        tcl::call(in, "tk", "scaling", tk_scaling);
    }
    const double wanted = theme::window_scale(tk_scaling);
    if (wanted <= 1) return wanted;
    const Window root = RootWindow(dpy, screen);
    plot::ScreenRect area{0, 0, WidthOfScreen(Tk_Screen(main)), HeightOfScreen(Tk_Screen(main))};
    plot::FrameExtents frame{};
    if (desktop::ewmh_manager(dpy, root)) {
        area = desktop::work_area(dpy, root).value_or(area);
        frame = desktop::new_window_frame(dpy, root).value_or(frame);
    }
    const double scale = fitting_scale(wanted, area, frame);
    if (scale < wanted) tcl::call(in, "tk", "scaling", scale * theme::kDesignScaling);
    return scale;
}

/**
 * @brief Names a toplevel to the window manager before it is first shown: its
 *        title as a text property of the right type, the program's class and
 *        instance, the host and the process.
 * @details Tk writes the title as STRING whatever it holds, and names a
 *          window's instance after its path; its wrapper exists once the
 *          window has been laid out withdrawn, and Tk writes no more of these
 *          when it is shown.
 */
void name_before_mapping(Tcl_Interp* in, const char* path, std::string_view title) {
    const bool shown = tcl::call(in, "wm", "state", path) != "withdrawn";
    if (shown) tcl::call(in, "wm", "withdraw", path);
    tcl::call(in, "update", "idletasks");
    const Tk_Window top = Tk_NameToWindow(in, path, Tk_MainWindow(in));
    Display* dpy = Tk_Display(top);
    const Window wrapper = desktop::managed_window(dpy, Tk_WindowId(top));
    if (wrapper != RootWindow(dpy, Tk_ScreenNumber(top))) {
        desktop::name_window(dpy, wrapper, {title, theme::kProgramName, theme::kWindowClass.data()});
    }
    if (shown) tcl::call(in, "wm", "deiconify", path);
}

}  // namespace

KeyStyle key_style(const KeySpec& key) {
    KeyStyle s{theme::kKey, theme::kBrightText, theme::kKeyPressed, 2, 2, kKeyPadY};
    if (key.column == 6) s.pad_left = 20, s.pad_right = 2;
    if (key.column == 0) s.pad_left = 10, s.pad_right = 2;
    if (key.column >= 7) s.pad_left = 2, s.pad_right = 10;
    if (is_operator_coloured(key)) s.background = theme::kOperatorKey, s.active_background = theme::kOperatorKeyPressed;
    if (key.text == "=") s.background = theme::kGreen, s.active_background = theme::kGreenPressed;
    if (key.text == "C" || key.text == "⌫") {
        s.background = theme::kRed, s.active_background = theme::kRedPressed;
        s.pad_y = 8, s.pad_left = 2, s.pad_right = 2;
    }
    if (key.text == "Graph") {
        s.background = theme::kGold, s.foreground = theme::kDarkText, s.active_background = theme::kGoldPressed;
        s.pad_y = 8, s.pad_left = 2, s.pad_right = 10;
    }
    return s;
}

void CalculatorUI::InterpDeleter::operator()(Tcl_Interp* interp) const {
    Tcl_DeleteInterp(interp);
}

CalculatorUI::CalculatorUI(Backend& backend_ops, std::ostream& report_stream)
    : backend(backend_ops), reports(report_stream) {
    static std::once_flag tcl_started;
    std::call_once(tcl_started, [] { Tcl_FindExecutable(nullptr); });
    root.reset(start_tk());
    Tcl_Interp* in = root.get();
    gone_window_errors_ = std::make_unique<GoneWindowErrors>(Tk_Display(Tk_MainWindow(in)));
    for (const auto& [widget_class, options] : kWidgetClasses) tk::enter_in_database(in, widget_class, options);
    // Only the keys are input: another program on the display must not run code here.
    if (!kKeepSend) tcl::call(in, "rename", "send", "");
    scale_ = follow_desktop_scale(in);
    tcl::call(in, "wm", "title", ".", kTitle);
    tcl::call(in, "wm", "geometry", ".", std::to_string(scaled(kWidth)) + "x" + std::to_string(scaled(kHeight)));
    tcl::call(in, "wm", "resizable", ".", 0, 0);
    tcl::call(in, ".", "configure", tk::every_option(tk::kToplevelOptions, "-background", theme::kWindow));
    set_window_icon();
    Tcl_SetVar2Ex(in, kDisplayVar, nullptr, tcl::obj(""), TCL_GLOBAL_ONLY);

    font_family = family_installed(kPreferredFont) ? kPreferredFont : kFallbackFont;
    for (const FontSpec& f : kFonts) {
        tcl::call(in, "font", "create", f.name, "-family", f.family != nullptr ? f.family : font_family.c_str(),
                  "-size", f.points);
    }
    Tcl_CreateObjCommand(in, kKeyCommand, key_command, this, nullptr);
    Tcl_CreateObjCommand(in, kRefitCommand, refit_command, this, nullptr);
    Tcl_CreateObjCommand(in, kBackgroundErrorCommand, background_error_command, this, nullptr);
    tcl::call(in, "interp", "bgerror", "", kBackgroundErrorCommand);
    make_display();
    make_tlacitka();
    name_before_mapping(in, ".", kTitle);
}

CalculatorUI::~CalculatorUI() {
    Tcl_CancelIdleCall(prepare_plots_after_drawing, this);
    Tcl_CancelIdleCall(prepare_plots, this);
    // Windows still open when the loop did not run to the end go with the interpreter.
    Tcl_Interp* in = root.get();
    if (Tk_MainWindow(in) != nullptr) {
        try {
            tcl::call(in, "destroy", ".");
        } catch (const std::exception&) {
            // Nothing more to release: the interpreter is deleted next.
        }
    }
    // What the destruction left to do (closed plot windows giving back their
    // state, requests still waiting to reach the X server) happens now, not
    // in whatever loop runs next, or never.
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
    }
}

void CalculatorUI::set_window_icon() {
    Tcl_Interp* in = root.get();
    std::vector<std::string> images;
    for (const icon::Png& png : icon::window_icons()) {
        images.push_back(tcl::call(in, "image", "create", "photo", "-format", "png", "-data", png.bytes));
    }
    // -default: every plot window made later carries the icon too.
    Tcl_Obj* command = tcl::list({tcl::obj("wm"), tcl::obj("iconphoto"), tcl::obj("."), tcl::obj("-default")});
    for (const std::string& image : images) Tcl_ListObjAppendElement(nullptr, command, tcl::obj(image));
    tcl::call(in, tcl::Splice{command});
    // Tk keeps its own copy of the pixels; the images would only hold memory.
    for (const std::string& image : images) tcl::call(in, "image", "delete", image);
}

void CalculatorUI::make_display() {
    Tcl_Interp* in = root.get();
    tcl::call(in, "entry", kDisplayPath,
              tk::every_option(tk::kEntryOptions, "-textvariable", kDisplayVar, "-font", kDisplayFont.name,
                               "-justify", "left", "-state", "readonly", "-readonlybackground", theme::kDisplay,
                               "-foreground", theme::kBrightText, "-relief", "flat", "-highlightthickness", 0,
                               // A small requested width lets the ten uniform columns stay equal;
                               // the grid stretches the display over its six.
                               "-width", 1));
    tcl::call(in, "grid", kDisplayPath, "-row", 0, "-column", 0, "-columnspan", kDisplayColumns, "-sticky", "nsew",
              "-padx", tcl::list({tcl::obj(scaled(kDisplayPadLeft)), tcl::obj(scaled(kDisplayPadRight))}),
              "-pady", scaled(kDisplayPadY));
    // The row keeps the height of the full-size font, so a shrinking text never moves a key.
    const int display_height = std::stoi(tcl::call(in, "winfo", "reqheight", kDisplayPath));
    tcl::call(in, "grid", "rowconfigure", ".", 0, "-minsize", display_height + 2 * scaled(kDisplayPadY));
    tcl::call(in, "bind", kDisplayPath, "<Configure>", kRefitCommand);

    // Below the display, on the window's background, clear of both the text and the keys.
    tcl::call(in, "label", kMessagePath,
              tk::every_option(tk::kLabelOptions, "-text", "", "-font", kMessageFont.name, "-foreground",
                               theme::kAmber, "-background", theme::kWindow, "-borderwidth", 0,
                               "-highlightthickness", 0, "-padx", scaled(kMessageInset), "-pady", 0));
    // Part of the display's box, beside the entry rather than over it, so it never hides a glyph.
    tcl::call(in, "label", kMarkerPath,
              tk::every_option(tk::kLabelOptions, "-text", kMarkerText, "-font", kMarkerFont.name, "-foreground",
                               theme::kNote, "-background", theme::kDisplay, "-borderwidth", 0,
                               "-highlightthickness", 0, "-padx", scaled(1), "-pady", 0));
}

void CalculatorUI::make_tlacitka() {
    Tcl_Interp* in = root.get();
    std::size_t index = 0;
    for (const KeySpec& key : kKeys) {
        const KeyStyle st = key_style(key);
        const std::string path = key_path(index++);
        tcl::call(in, "button", path,
                  tk::every_option(tk::kButtonOptions, "-text", key.text, "-font",
                                   key.text == "⌫" ? kBackspaceFont.name : kKeyFont.name, "-background",
                                   st.background, "-foreground", st.foreground, "-activebackground",
                                   st.active_background, "-activeforeground", st.foreground, "-relief", "flat",
                                   "-borderwidth", 0, "-highlightthickness", 0, "-command",
                                   tcl::list({tcl::obj(kKeyCommand), tcl::obj(key.text)})));
        tcl::call(in, "grid", path, "-row", key.row, "-column", key.column,
                  "-rowspan", 1, "-columnspan", key.column_span, "-sticky", "nsew",
                  "-padx", tcl::list({tcl::obj(scaled(st.pad_left)), tcl::obj(scaled(st.pad_right))}),
                  "-pady", scaled(st.pad_y));
    }
    for (int c = 0; c < kColumns; ++c) {
        tcl::call(in, "grid", "columnconfigure", ".", c, "-weight", 1, "-uniform", "rows");
    }
    for (int r = 1; r <= kKeypadRows; ++r) {
        tcl::call(in, "grid", "rowconfigure", ".", r, "-weight", 1);
    }
}

void CalculatorUI::run() {
    Tk_MainLoop();
}

void CalculatorUI::on_click(const std::string& txt) {
    const std::string current = display_text();
    show_message("");  // a message line lasts until the next key press
    if (txt == "C") {
        show_text("", true);
    } else if (txt == "⌫") {
        show_text(without_last_character(current), true);
    } else if (txt == "Graph") {
        backend.graph(current);
    } else if (txt != "=") {
        // Only a formula in X is worth plotting: a plot is likely soon.
        if (txt == "X") prepare_plots_soon();
        show_text(current + txt, true);
    } else {
        backend.count(current);
    }
}

void CalculatorUI::prepare_plots_soon() {
    if (std::exchange(plots_prepared_, true)) return;
    Tcl_DoWhenIdle(prepare_plots_after_drawing, this);
}

std::string CalculatorUI::display_text() const {
    Tcl_Obj* value = Tcl_GetVar2Ex(root.get(), kDisplayVar, nullptr, TCL_GLOBAL_ONLY);
    return value != nullptr ? Tcl_GetString(value) : std::string();
}

void CalculatorUI::set_display(const std::string& text) {
    show_text(text, false);
}

void CalculatorUI::show_text(const std::string& text, bool show_end) {
    Tcl_SetVar2Ex(root.get(), kDisplayVar, nullptr, tcl::obj(text), TCL_GLOBAL_ONLY);
    show_end_ = show_end;
    // A result says when it is cut short; typing shows its own end, which is enough.
    note_wanted_ = !show_end;
    refit_display();
}

int CalculatorUI::display_box_width() const {
    Tcl_Interp* in = root.get();
    // The cells' width, not the entry's: that shrinks while the marker stands beside it.
    std::istringstream box(tcl::call(in, "grid", "bbox", ".", 0, 0, kDisplayColumns - 1, 0));
    int x = 0, y = 0, width = 0;
    box >> x >> y >> width;
    return width - scaled(kDisplayPadLeft) - scaled(kDisplayPadRight);
}

void CalculatorUI::refit_display() {
    Tcl_Interp* in = root.get();
    const std::string text = display_text();
    const int inset = std::stoi(tcl::call(in, kDisplayPath, "cget", "-borderwidth")) +
                      std::stoi(tcl::call(in, kDisplayPath, "cget", "-highlightthickness"));
    // One pixel on each side for the insertion cursor's room, which the entry keeps.
    const int room = display_box_width() - 2 * inset - 2;
    // Before the display is laid out its width is unknown: the <Configure> binding fits it then.
    const bool laid_out = room > 0;
    Fit fit{kDisplayFont.points, true};
    if (laid_out && !text.empty()) fit = fit_text(in, font_family, text, room, kDisplayFont.points, kDisplayFontFloor);
    set_font_size(in, kDisplayFont.name, fit.size);
    Span shown{0, 0};
    std::size_t total = 0;
    if (laid_out) {
        marker_ = Marker::Off;
        marker_width_ = 0;
        if (!fit.whole) {
            const std::vector<std::size_t> starts = text::char_starts(text);
            total = starts.size();
            const int marker = std::stoi(tcl::call(in, "winfo", "reqwidth", kMarkerPath));
            shown = characters_in_room(in, kDisplayFont.name, text, starts, room - marker, show_end_);
            // The marker takes what the whole characters leave: no glyph shows cut in
            // half, where a clipped 8 could read as a 3. The entry draws its text
            // one pixel in from its border and up to the other border.
            marker_width_ = room - shown.width + 1;
            marker_ = show_end_ ? Marker::Before : Marker::After;
        }
        lay_out_display_row();
    }
    tcl::call(in, kDisplayPath, "xview", "moveto", show_end_ ? 1.0 : 0.0);

    // A failure line said by the same press outranks the note.
    if (!note_wanted_ || !laid_out || line_is_failure_) return;
    show_line(fit.whole ? "" : cut_note(text, shown.count, total), theme::kNote);
}

void CalculatorUI::show_message(const std::string& text) {
    note_wanted_ = false;
    line_is_failure_ = !text.empty();
    show_line(text, theme::kAmber);
}

void CalculatorUI::show_line(const std::string& text, theme::Colour colour) {
    Tcl_Interp* in = root.get();
    line_shown_ = !text.empty();
    if (!line_shown_) {
        lift_ = 0;
        lay_out_display_row();
        return;
    }
    const int room = display_box_width() - 2 * scaled(kMessageInset);
    const Fit fit = fit_text(in, kMessageFont.family, text, room, kMessageFont.points, kMessageFontFloor);
    set_font_size(in, kMessageFont.name, fit.size);
    tcl::call(in, kMessagePath, "configure", "-text", text, "-foreground", colour);
    // The line sits in the gap between the display and the keys. Where it is taller
    // than the gap the display rises by the difference while the line shows: its
    // text stays whole and unhidden, and no key moves.
    const int gap = scaled(kDisplayPadY) + scaled(kKeyPadY);
    const int height = std::stoi(tcl::call(in, "winfo", "reqheight", kMessagePath));
    lift_ = std::clamp(height - gap, 0, scaled(kDisplayPadY));
    lay_out_display_row();
}

void CalculatorUI::lay_out_display_row() {
    Tcl_Interp* in = root.get();
    const int marker = marker_ == Marker::Off ? 0 : marker_width_;
    // Moving the display makes Tk refit it, which lays the row out again: only a change may move it.
    if (marker_ != laid_marker_ || marker_width_ != laid_marker_width_ || lift_ != laid_lift_) {
        laid_marker_ = marker_;
        laid_marker_width_ = marker_width_;
        laid_lift_ = lift_;
        const int left = scaled(kDisplayPadLeft) + (marker_ == Marker::Before ? marker : 0);
        const int right = scaled(kDisplayPadRight) + (marker_ == Marker::After ? marker : 0);
        const int pad = scaled(kDisplayPadY);
        tcl::call(in, "grid", "configure", kDisplayPath, "-padx", tcl::list({tcl::obj(left), tcl::obj(right)}),
                  "-pady", lift_ == 0 ? tcl::obj(pad) : tcl::list({tcl::obj(pad - lift_), tcl::obj(pad + lift_)}));
        if (marker_ == Marker::Off) {
            tcl::call(in, "place", "forget", kMarkerPath);
        } else {
            // Against the text, on the display's outer edge, its border included.
            const bool after = marker_ == Marker::After;
            tcl::call(in, kMarkerPath, "configure", "-anchor", after ? "w" : "e");
            tcl::call(in, "place", kMarkerPath, "-in", kDisplayPath, "-bordermode", "outside",
                      "-relx", after ? 1.0 : 0.0, "-rely", 0.0, "-width", marker, "-relheight", 1.0,
                      "-anchor", after ? "nw" : "ne");
        }
    }
    if (!line_shown_) {
        tcl::call(in, "place", "forget", kMessagePath);
        return;
    }
    // Right-aligned with the display's box, the marker included.
    tcl::call(in, "place", kMessagePath, "-in", kDisplayPath, "-bordermode", "outside", "-relx", 1.0, "-rely", 1.0,
              "-x", marker_ == Marker::After ? marker : 0, "-y", 0, "-anchor", "ne");
}

std::string CalculatorUI::message_text() const {
    Tcl_Interp* in = root.get();
    if (tcl::call(in, "winfo", "manager", kMessagePath).empty()) return "";
    return tcl::call(in, kMessagePath, "cget", "-text");
}

int CalculatorUI::scaled(int pixels) const {
    return static_cast<int>(std::lround(pixels * scale_));
}

static_assert(std::is_same_v<CalculatorUI::PlotCurve, plot::PlotFunction>);
static_assert(std::is_same_v<CalculatorUI::PlotEnclosure, decltype(plot::PlotFormula::over)>);

void CalculatorUI::show_plot(const std::string& formula, const std::vector<double>& xs,
                             const std::vector<double>& ys, const PlotCurve& curve, const PlotEnclosure& enclosure) {
    calc::show_plot(root.get(), formula, curve, xs, ys, enclosure);
}

void CalculatorUI::report(std::string_view line) {
    reports << text::escape_line(line) << std::endl;
}

Tcl_Interp* CalculatorUI::interp() const {
    return root.get();
}

}  // namespace calc
