/**
 * @file calculator_ui.cpp
 * @brief The calculator window on Tk: display, keypad, key dispatch and the
 *        boundary where failures of a key press are reported.
 */
#include "calculator_ui.hpp"

#include "plot_window.hpp"
#include "tcl_call.hpp"
#include "text.hpp"

#include <tk.h>

#include <algorithm>
#include <array>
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
constexpr const char* kGeometry = "600x400";
constexpr const char* kWindowBackground = "#121212";
constexpr const char* kDisplayVar = "display_str";
constexpr const char* kDisplayPath = ".display";
constexpr const char* kKeyCommand = "::calc::key";
constexpr const char* kBackgroundErrorCommand = "::calc::background_error";
constexpr const char* kProgramName = "orlek-calc";
constexpr const char* kPreferredFont = "Consolas";
constexpr const char* kFallbackFont = "DejaVu Sans Mono";
constexpr int kDisplayFontSize = 36;
constexpr int kKeyFontSize = 18;
constexpr int kColumns = 10;
constexpr int kKeypadRows = 4;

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

}  // namespace

KeyStyle key_style(const KeySpec& key) {
    KeyStyle s{"#2C2C2C", "#FFFFFF", "#3A3A3A", 2, 2, 2};
    if (key.column == 6) s.pad_left = 20, s.pad_right = 2;
    if (key.column == 0) s.pad_left = 10, s.pad_right = 2;
    if (key.column >= 7) s.pad_left = 2, s.pad_right = 10;
    if (is_operator_coloured(key)) s.background = "#3D3D3D", s.active_background = "#4D4D4D";
    if (key.text == "=") s.background = "#22C55E", s.active_background = "#16A34A";
    if (key.text == "C" || key.text == "⌫") {
        s.background = "#FF5252", s.active_background = "#DC2626";
        s.pad_y = 8, s.pad_left = 2, s.pad_right = 2;
    }
    if (key.text == "Graph") {
        s.background = "#D1BE5A", s.foreground = "#333333", s.active_background = "#E0CD69";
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
    tcl::call(in, "wm", "title", ".", kTitle);
    tcl::call(in, "wm", "geometry", ".", kGeometry);
    tcl::call(in, "wm", "resizable", ".", 0, 0);
    tcl::call(in, ".", "configure", "-background", kWindowBackground);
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
    Tcl_CreateObjCommand(in, kKeyCommand, key_command, this, nullptr);
    Tcl_CreateObjCommand(in, kBackgroundErrorCommand, background_error_command, this, nullptr);
    tcl::call(in, "interp", "bgerror", "", kBackgroundErrorCommand);
    make_display();
    make_tlacitka();
}

CalculatorUI::~CalculatorUI() {
    // Windows still open when the loop did not run to the end go with the interpreter.
    Tcl_Interp* in = root.get();
    if (Tk_MainWindow(in) != nullptr) {
        try {
            tcl::call(in, "destroy", ".");
        } catch (const std::exception&) {
            // Nothing more to release: the interpreter is deleted next.
        }
    }
}

void CalculatorUI::make_display() {
    Tcl_Interp* in = root.get();
    tcl::call(in, "entry", kDisplayPath,
              "-textvariable", kDisplayVar,
              "-font", tcl::list({tcl::obj(font_family), tcl::obj(kDisplayFontSize)}),
              "-justify", "left", "-state", "readonly",
              "-readonlybackground", "#222222", "-fg", "#FFFFFF",
              "-relief", "flat", "-highlightthickness", 0,
              // A small requested width lets the ten uniform columns stay equal;
              // the grid stretches the display over its six.
              "-width", 1);
    tcl::call(in, "grid", kDisplayPath, "-row", 0, "-column", 0, "-columnspan", 6, "-sticky", "nsew",
              "-padx", tcl::list({tcl::obj(10), tcl::obj(2)}), "-pady", 10);
}

void CalculatorUI::make_tlacitka() {
    Tcl_Interp* in = root.get();
    int index = 0;
    for (const KeySpec& key : kKeys) {
        const KeyStyle st = key_style(key);
        const std::string path = ".key" + std::to_string(index++);
        tcl::call(in, "button", path, "-text", key.text,
                  "-font", tcl::list({tcl::obj(font_family), tcl::obj(kKeyFontSize)}),
                  "-background", st.background, "-foreground", st.foreground,
                  "-activebackground", st.active_background, "-activeforeground", st.foreground,
                  "-relief", "flat", "-borderwidth", 0,
                  "-highlightthickness", 0, "-takefocus", 0,
                  "-command", tcl::list({tcl::obj(kKeyCommand), tcl::obj(key.text)}));
        tcl::call(in, "grid", path, "-row", key.row, "-column", key.column,
                  "-rowspan", 1, "-columnspan", key.column_span, "-sticky", "nsew",
                  "-padx", tcl::list({tcl::obj(st.pad_left), tcl::obj(st.pad_right)}),
                  "-pady", st.pad_y);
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
    if (txt == "C") {
        set_display("");
    } else if (txt == "⌫") {
        Tcl_SetVar2Ex(root.get(), kDisplayVar, nullptr, tcl::obj(without_last_character(current)),
                      TCL_GLOBAL_ONLY);
    } else if (txt == "Graph") {
        backend.graph(current);
    } else if (txt != "=") {
        Tcl_SetVar2Ex(root.get(), kDisplayVar, nullptr, tcl::obj(current + txt), TCL_GLOBAL_ONLY);
        tcl::call(root.get(), kDisplayPath, "xview", "moveto", 1.0);
    } else {
        backend.count(current);
    }
}

std::string CalculatorUI::display_text() const {
    Tcl_Obj* value = Tcl_GetVar2Ex(root.get(), kDisplayVar, nullptr, TCL_GLOBAL_ONLY);
    return value != nullptr ? Tcl_GetString(value) : std::string();
}

void CalculatorUI::set_display(const std::string& text) {
    Tcl_SetVar2Ex(root.get(), kDisplayVar, nullptr, tcl::obj(text), TCL_GLOBAL_ONLY);
    tcl::call(root.get(), kDisplayPath, "xview", "moveto", 0.0);
}

void CalculatorUI::show_plot(const std::string& title, const std::vector<double>& xs,
                             const std::vector<double>& ys) {
    calc::show_plot(root.get(), title, xs, ys);
}

void CalculatorUI::report(std::string_view line) {
    reports << text::escape_line(line) << std::endl;
}

Tcl_Interp* CalculatorUI::interp() const {
    return root.get();
}

}  // namespace calc
