/**
 * @file calculator_ui.hpp
 * @brief The calculator window: a read-only display above 25 flat keys.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct Tcl_Interp;

namespace calc {

/**
 * @brief What the window hands the display text to.
 * @details The window knows only these two operations; whoever builds it decides
 *          what they do. A failure that escapes either is reported by the window.
 */
struct Backend {
    std::function<void(const std::string&)> count;  ///< the "=" key
    std::function<void(const std::string&)> graph;  ///< the "Graph" key
};

/** @brief One key of the keypad: its text and grid cell. */
struct KeySpec {
    std::string_view text;  ///< the key's label, also what it appends
    int row;                ///< grid row
    int column;             ///< grid column
    int column_span;        ///< grid column span (the row span is always 1)
};

/** @brief Colours and paddings of one key, derived from its cell and text. */
struct KeyStyle {
    std::string_view background;         ///< normal background
    std::string_view foreground;         ///< text colour, pressed or not
    std::string_view active_background;  ///< background while pressed
    int pad_left;                        ///< horizontal padding on the left
    int pad_right;                       ///< horizontal padding on the right
    int pad_y;                           ///< vertical padding above and below
};

/** @brief The 25 keys in creation order. */
extern const KeySpec kKeys[25];

/**
 * @brief Style of a key by the keypad's style rules, later rules overriding earlier ones.
 * @param key the key
 * @return its colours and paddings
 */
KeyStyle key_style(const KeySpec& key);

/**
 * @brief The calculator window, owning its Tk interpreter and every widget.
 * @details Only one thread touches it. Results set by the backend stay in the
 *          display and are edited like any other text.
 */
class CalculatorUI {
public:
    /**
     * @brief Builds the window, the display and the keypad.
     * @param backend receives "=" and "Graph"; not owned, must outlive the window
     * @exception std::runtime_error when Tk cannot start (for example without a display)
     */
    explicit CalculatorUI(Backend& backend);
    /** @brief Destroys the widgets that remain and the interpreter. */
    ~CalculatorUI();
    CalculatorUI(const CalculatorUI&) = delete;
    CalculatorUI& operator=(const CalculatorUI&) = delete;

    /** @brief Runs the event loop until the window is closed. */
    void run();

    /**
     * @brief The command of every key.
     * @param txt the key's text
     * @exception anything the backend throws; the key's command boundary reports it
     */
    void on_click(const std::string& txt);

    /** @brief The display text. @return the current value of display_str */
    std::string display_text() const;

    /**
     * @brief Sets the display text and shows its beginning.
     * @param text the new text
     */
    void set_display(const std::string& text);

    /** @brief The interpreter, for other windows of the same program. @return the Tcl interpreter */
    Tcl_Interp* interp() const;

private:
    void make_display();
    void make_tlacitka();

    /** @brief Deletes the interpreter when the window goes. */
    struct InterpDeleter {
        void operator()(Tcl_Interp* interp) const;
    };

    std::unique_ptr<Tcl_Interp, InterpDeleter> root;  ///< interpreter of the main window "."
    Backend& backend;
    std::string font_family;  ///< "Consolas", or its fallback where that is missing
};

}  // namespace calc
