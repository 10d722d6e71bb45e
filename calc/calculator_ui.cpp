/**
 * @file calculator_ui.cpp
 * @brief The calculator window on Tk: display, keypad, key dispatch and the
 *        boundary where failures of a key press are reported.
 */
#include "calculator_ui.hpp"

#include "plot_window.hpp"
#include "tcl_call.hpp"
#include "text.hpp"
#include "theme.hpp"

#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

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
constexpr const char* kDisplayVar = "display_str";
constexpr const char* kDisplayPath = ".display";
constexpr const char* kMessagePath = ".message";
constexpr const char* kKeyCommand = "::calc::key";
/**
 * @brief Widget path of a key.
 * @param index the key's place in kKeys
 * @return its path
 */
std::string key_path(std::size_t index) { return ".key" + std::to_string(index); }
constexpr const char* kRefitCommand = "::calc::refit";
constexpr const char* kBackgroundErrorCommand = "::calc::background_error";
constexpr const char* kProgramName = "orlek-calc";
constexpr const char* kPreferredFont = theme::kMonoFamily;
constexpr const char* kFallbackFont = theme::kMonoFallbackFamily;
constexpr int kColumns = 10;
constexpr int kKeypadRows = 4;
constexpr int kDisplayPadLeft = 10;
constexpr int kDisplayPadRight = 2;
constexpr int kDisplayPadY = 10;

/** @brief Gap between the failure line and the display's right edge, in design pixels. */
constexpr int kMessageInset = 3;
/** @brief Smallest size a failure line shrinks to when a long one would not fit the display's width. */
constexpr int kMessageFontFloor = 7;

/** @brief Whether Tk's send command stays (for black-box automation builds only). */
constexpr bool kKeepSend = CALC_TK_SEND;

/**
 * @brief The window's named fonts, so a size is changed in one place and every user follows.
 * @details Sizes are points, so Tk draws them larger on a screen of more DPI.
 */
struct FontSpec {
    const char* name;    ///< Tk's name for the font
    int size;            ///< points
    const char* family;  ///< a fixed family, or nullptr for "Consolas" or its fallback
};
constexpr FontSpec kDisplayFont{"CalcDisplay", 36, nullptr};
constexpr FontSpec kKeyFont{"CalcKey", 18, nullptr};
/** @brief Prose in a proportional face: a whole sentence fits under the display's text. */
constexpr FontSpec kMessageFont{"CalcMessage", 9, theme::kSansFamily};
/**
 * @brief The "⌫" key's font: the monospaced families squeeze that glyph to half
 *        the height of a letter, DejaVu Sans draws it as tall as "C".
 */
constexpr FontSpec kBackspaceFont{"CalcBackspace", 18, theme::kSansFamily};
constexpr std::array<FontSpec, 4> kFonts{kDisplayFont, kKeyFont, kMessageFont, kBackspaceFont};

/** @brief Smallest size the display's font shrinks to for a long text: still readable. */
constexpr int kDisplayFontFloor = 14;

/**
 * @brief Screens up to this DPI keep the designed 600x400 window.
 * @details Tk's scaling is pixels per point, so this is 120 DPI.
 */
constexpr double kPlainScreenScaling = 120.0 / 72.0;
/** @brief Pixels per point of the ordinary 96 DPI screen the layout's pixel sizes are meant for. */
constexpr double kDesignScaling = 96.0 / 72.0;
/** @brief Window growth comes in these steps (1.5x, 2x, ...), so the proportions stay round. */
constexpr double kScaleStep = 0.5;

/**
 * @brief How much larger than designed the window must be for the screen.
 * @param tk_scaling Tk's pixels per point
 * @return 1 on ordinary screens; otherwise the next half step at or above the
 *         growth of the point-sized fonts, so no label outgrows its key
 */
double window_scale(double tk_scaling) {
    if (tk_scaling <= kPlainScreenScaling) return 1.0;
    return std::ceil(tk_scaling / kDesignScaling / kScaleStep) * kScaleStep;
}

/**
 * @brief Whether a key gets the darker operator colours.
 * @param key the key
 * @return true right of the digits, and for the punctuation keys
 */
bool is_operator_coloured(const KeySpec& key) {
    static constexpr std::array<std::string_view, 5> punctuation = {".", ",", "(", ")", "!"};
    return key.column >= 6 ||
           std::find(punctuation.begin(), punctuation.end(), key.text) != punctuation.end();
}

/**
 * @brief The text without its last UTF-8 character.
 * @param text display text
 * @return text shortened by one whole character; empty stays empty
 */
std::string without_last_character(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
        text.pop_back();
    }
    if (!text.empty()) text.pop_back();
    return text;
}

/**
 * @brief The Tcl command behind every key: the boundary of one key press.
 * @details Whatever escapes the press is reported here and the press ends;
 *          returning TCL_OK keeps Tk's background-error dialog away.
 * @param data the CalculatorUI
 * @param interp the interpreter
 * @param objc number of words
 * @param objv the command name and the key's text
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
 * @param data the CalculatorUI
 * @param objc number of words
 * @param objv the command name, the message and the return options
 * @return TCL_OK always
 */
int background_error_command(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    static_cast<CalculatorUI*>(data)->report(std::string("Background error: ") +
                                             (objc > 1 ? Tcl_GetString(objv[1]) : ""));
    return TCL_OK;
}

/**
 * @brief Refits the display when its size becomes known or changes.
 * @param data the CalculatorUI
 * @return TCL_OK always
 */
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
 * @brief Readies the plot windows once the calculator is drawn and idle.
 * @param data the CalculatorUI
 */
void prepare_plots(ClientData data) {
    auto* ui = static_cast<CalculatorUI*>(data);
    try {
        prepare_plot_windows(ui->interp());
    } catch (const std::exception& e) {
        // The first plot then does this work itself.
        ui->report(std::string("Plot windows not prepared: ") + e.what());
    }
}

/**
 * @brief Defers prepare_plots() by one more idle round.
 * @details Keys shown in the same batch of exposures schedule their drawing in
 *          this round; the preparation waits until all of them have drawn.
 * @param data the CalculatorUI
 */
void prepare_plots_after_drawing(ClientData data) { Tcl_DoWhenIdle(prepare_plots, data); }

/**
 * @brief The first exposure of the window's last key: the window is about to be drawn.
 * @param data the CalculatorUI
 * @param event the event
 */
void first_exposure(ClientData data, XEvent* event) {
    if (event->type != Expose) return;
    auto* ui = static_cast<CalculatorUI*>(data);
    Tk_Window key = Tk_NameToWindow(ui->interp(), key_path(std::size(kKeys) - 1).c_str(), Tk_MainWindow(ui->interp()));
    if (key != nullptr) Tk_DeleteEventHandler(key, ExposureMask, first_exposure, data);
    Tcl_DoWhenIdle(prepare_plots_after_drawing, data);
}

}  // namespace

KeyStyle key_style(const KeySpec& key) {
    KeyStyle s{theme::kKey, theme::kBrightText, theme::kKeyPressed, 2, 2, 2};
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
    root.reset(Tcl_CreateInterp());
    // The program's name gives the window its class and application name.
    Tcl_SetVar2Ex(root.get(), "argv0", nullptr, tcl::obj(kProgramName), TCL_GLOBAL_ONLY);
    if (Tcl_Init(root.get()) != TCL_OK || Tk_Init(root.get()) != TCL_OK) {
        throw std::runtime_error(Tcl_GetStringResult(root.get()));
    }
    Tcl_Interp* in = root.get();
    // Only the keys are input: another program on the display must not run code here.
    if (!kKeepSend) tcl::call(in, "rename", "send", "");
    double tk_scaling = 1.0;
    Tcl_GetDouble(nullptr, tcl::call(in, "tk", "scaling").c_str(), &tk_scaling);
    scale_ = window_scale(tk_scaling);
    tcl::call(in, "wm", "title", ".", kTitle);
    tcl::call(in, "wm", "geometry", ".", std::to_string(scaled(kWidth)) + "x" + std::to_string(scaled(kHeight)));
    tcl::call(in, "wm", "resizable", ".", 0, 0);
    tcl::call(in, ".", "configure", "-background", theme::kWindow);
    Tcl_SetVar2Ex(in, kDisplayVar, nullptr, tcl::obj(""), TCL_GLOBAL_ONLY);

    tcl::call(in, "font", "families");
    Tcl_Obj* families = Tcl_GetObjResult(in);
    Tcl_Obj** items = nullptr;
    int count = 0;
    Tcl_ListObjGetElements(nullptr, families, &count, &items);
    font_family = kFallbackFont;
    for (int i = 0; i < count; ++i) {
        if (std::string_view(Tcl_GetString(items[i])) == kPreferredFont) font_family = kPreferredFont;
    }
    for (const FontSpec& f : kFonts) {
        tcl::call(in, "font", "create", f.name, "-family", f.family != nullptr ? f.family : font_family.c_str(),
                  "-size", f.size);
    }
    Tcl_CreateObjCommand(in, kKeyCommand, key_command, this, nullptr);
    Tcl_CreateObjCommand(in, kRefitCommand, refit_command, this, nullptr);
    Tcl_CreateObjCommand(in, kBackgroundErrorCommand, background_error_command, this, nullptr);
    tcl::call(in, "interp", "bgerror", "", kBackgroundErrorCommand);
    make_display();
    make_tlacitka();
    // Once the window is drawn, not before: start-up does not wait for it. The
    // last key made is among the last drawn.
    Tk_Window last_key = Tk_NameToWindow(in, key_path(std::size(kKeys) - 1).c_str(), Tk_MainWindow(in));
    if (last_key != nullptr) Tk_CreateEventHandler(last_key, ExposureMask, first_exposure, this);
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

void CalculatorUI::make_display() {
    Tcl_Interp* in = root.get();
    // Every option that holds a command is set here, so no X resource can attach code.
    tcl::call(in, "entry", kDisplayPath,
              "-textvariable", kDisplayVar,
              "-font", kDisplayFont.name,
              "-justify", "left", "-state", "readonly",
              "-readonlybackground", theme::kDisplay, "-fg", theme::kBrightText,
              "-relief", "flat", "-highlightthickness", 0,
              "-validate", "none", "-validatecommand", "", "-invalidcommand", "", "-xscrollcommand", "",
              // A small requested width lets the ten uniform columns stay equal;
              // the grid stretches the display over its six.
              "-width", 1);
    tcl::call(in, "grid", kDisplayPath, "-row", 0, "-column", 0, "-columnspan", 6, "-sticky", "nsew",
              "-padx", tcl::list({tcl::obj(scaled(kDisplayPadLeft)), tcl::obj(scaled(kDisplayPadRight))}),
              "-pady", scaled(kDisplayPadY));
    // The row keeps the height of the full-size font, so a shrinking text never moves a key.
    const int display_height = std::stoi(tcl::call(in, "winfo", "reqheight", kDisplayPath));
    tcl::call(in, "grid", "rowconfigure", ".", 0, "-minsize", display_height + 2 * scaled(kDisplayPadY));
    // The display's width is known once it is laid out, and only then can its text be fitted.
    tcl::call(in, "bind", kDisplayPath, "<Configure>", kRefitCommand);

    // A failed press's line sits in the display's bottom right corner, over the display, moving no key.
    tcl::call(in, "label", kMessagePath, "-text", "", "-font", kMessageFont.name,
              "-foreground", theme::kAmber, "-background", theme::kDisplay,
              "-borderwidth", 0, "-highlightthickness", 0, "-padx", scaled(kMessageInset), "-pady", 0);
}

void CalculatorUI::make_tlacitka() {
    Tcl_Interp* in = root.get();
    std::size_t index = 0;
    for (const KeySpec& key : kKeys) {
        const KeyStyle st = key_style(key);
        const std::string path = key_path(index++);
        tcl::call(in, "button", path, "-text", key.text,
                  "-font", key.text == "⌫" ? kBackspaceFont.name : kKeyFont.name,
                  "-background", st.background, "-foreground", st.foreground,
                  "-activebackground", st.active_background, "-activeforeground", st.foreground,
                  "-relief", "flat", "-borderwidth", 0,
                  "-highlightthickness", 0, "-takefocus", 0,
                  "-command", tcl::list({tcl::obj(kKeyCommand), tcl::obj(key.text)}));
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
    show_message("");  // a failure line lasts until the next key press
    if (txt == "C") {
        show_text("", true);
    } else if (txt == "⌫") {
        show_text(without_last_character(current), true);
    } else if (txt == "Graph") {
        backend.graph(current);
    } else if (txt != "=") {
        show_text(current + txt, true);
    } else {
        backend.count(current);
    }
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
    refit_display();
}

void CalculatorUI::refit_display() {
    Tcl_Interp* in = root.get();
    const std::string text = display_text();
    const int inset = std::stoi(tcl::call(in, kDisplayPath, "cget", "-borderwidth")) +
                      std::stoi(tcl::call(in, kDisplayPath, "cget", "-highlightthickness"));
    // One pixel on each side for the insertion cursor's room, which the entry keeps.
    const int room = std::stoi(tcl::call(in, "winfo", "width", kDisplayPath)) - 2 * inset - 2;
    const auto width_at = [&](int size) {
        return std::stoi(tcl::call(in, "font", "measure", tcl::list({tcl::obj(font_family), tcl::obj(size)}), text));
    };
    int size = kDisplayFont.size;
    // Before the display is laid out its width is unknown: the <Configure> binding fits it then.
    if (room > 0 && !text.empty()) {
        const int full = width_at(size);
        if (full > room) {
            // Text width scales almost linearly with the size; hinting may need a step either way.
            size = std::clamp(static_cast<int>(kDisplayFont.size * static_cast<double>(room) / full),
                              kDisplayFontFloor, kDisplayFont.size - 1);
            while (size > kDisplayFontFloor && width_at(size) > room) --size;
            while (size + 1 < kDisplayFont.size && width_at(size + 1) <= room) ++size;
        }
    }
    if (tcl::call(in, "font", "configure", kDisplayFont.name, "-size") != std::to_string(size)) {
        tcl::call(in, "font", "configure", kDisplayFont.name, "-size", size);
    }
    tcl::call(in, kDisplayPath, "xview", "moveto", show_end_ ? 1.0 : 0.0);
}

void CalculatorUI::show_message(const std::string& text) {
    Tcl_Interp* in = root.get();
    if (text.empty()) {
        tcl::call(in, "place", "forget", kMessagePath);
        return;
    }
    // The line sits under the display text's baseline, at the right, and never wider than the display.
    const int room = std::stoi(tcl::call(in, "winfo", "width", kDisplayPath)) - 4 * scaled(kMessageInset);
    int size = kMessageFont.size;
    while (size > kMessageFontFloor &&
           std::stoi(tcl::call(in, "font", "measure", tcl::list({tcl::obj(kMessageFont.family), tcl::obj(size)}),
                               text)) > room) {
        --size;
    }
    tcl::call(in, "font", "configure", kMessageFont.name, "-size", size);
    tcl::call(in, kMessagePath, "configure", "-text", text);
    tcl::call(in, "place", kMessagePath, "-in", kDisplayPath, "-relx", 1.0, "-rely", 1.0,
              "-x", -scaled(kMessageInset), "-y", -scaled(1), "-anchor", "se");
}

std::string CalculatorUI::message_text() const {
    Tcl_Interp* in = root.get();
    if (tcl::call(in, "winfo", "manager", kMessagePath).empty()) return "";
    return tcl::call(in, kMessagePath, "cget", "-text");
}

int CalculatorUI::scaled(int pixels) const {
    return static_cast<int>(std::lround(pixels * scale_));
}

void CalculatorUI::show_plot(const std::string& formula, const std::vector<double>& xs,
                             const std::vector<double>& ys,
                             const std::function<void(std::span<const double>, std::span<double>)>& curve) {
    calc::show_plot(root.get(), formula, curve, xs, ys);
}

void CalculatorUI::report(std::string_view line) {
    reports << text::escape_line(line) << std::endl;
}

Tcl_Interp* CalculatorUI::interp() const {
    return root.get();
}

}  // namespace calc
