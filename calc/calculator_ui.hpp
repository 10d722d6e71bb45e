/**
 * @file calculator_ui.hpp
 * @brief The calculator window: a read-only display above 25 flat keys.
 */
#pragma once

#include "interval.hpp"
#include "theme.hpp"

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;

namespace calc {

class GoneWindowErrors;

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
    theme::Colour background;         ///< normal background
    theme::Colour foreground;         ///< text colour, pressed or not
    theme::Colour active_background;  ///< background while pressed
    int pad_left;                        ///< horizontal padding on the left
    int pad_right;                       ///< horizontal padding on the right
    int pad_y;                           ///< vertical padding above and below
};

/** @brief The 25 keys in creation order. */
extern const KeySpec kKeys[25];

/**
 * @brief Style of a key by the keypad's style rules, later rules overriding earlier ones.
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
     * @brief The formula at a batch of x values, as the plot windows take it
     *        (their plot::PlotFunction, the very same type, which this header
     *        names without including the plot's headers).
     */
    using PlotCurve = std::function<void(std::span<const double> xs, std::span<double> ys)>;

    /** @brief The formula over batches of intervals of x, as the plot windows take it to prove what they draw. */
    using PlotEnclosure = interval::EnclosureFunction;

    /**
     * @brief Builds the window, the display and the keypad.
     * @param backend receives "=" and "Graph"; not owned, must outlive the window
     * @param report where failures of a key press are reported, one line each;
     *        not owned, must outlive the window
     * @exception std::runtime_error when Tk cannot start (for example without a display)
     */
    CalculatorUI(Backend& backend, std::ostream& report);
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
     * @brief Sets the display text and shows as much of it as fits, from its beginning.
     * @details The display's font shrinks, down to a readable floor, until the
     *          whole text fits. A text too long even then shows its beginning,
     *          a marker at the display's edge where it is cut and, until the next
     *          key press, a line saying how much of it is in view; the display
     *          still holds all of it for selecting and copying.
     */
    void set_display(const std::string& text);

    /**
     * @brief Shows one short line about a failed press under the display.
     * @details The display text stays as it is and the line never covers it nor
     *          moves a key; it goes away at the next key press. An empty text
     *          takes the line away.
     * @param text the line, for a person
     */
    void show_message(const std::string& text);

    /** @brief The line under the display now (a failure or a note). @return its text, or "" when none is shown */
    std::string message_text() const;

    /** @brief How much larger than the designed 600x400 the window was made for the screen's DPI. @return 1, 1.5, 2, ... */
    double scale() const { return scale_; }

    /**
     * @brief Opens a plot window of its own beside the calculator.
     * @details Returns once the plot is drawn; the window lives on in the event
     *          loop until the user closes it, and evaluates the formula again
     *          for every view the user asks for.
     * @param formula the formula as typed, for the titles
     * @param xs the first samples' abscissas, in order
     * @param ys the formula's values there; infinities and not-a-numbers leave gaps
     * @param curve the formula at any x values
     * @param enclosure the formula over intervals of x; without it nothing drawn is proven
     * @exception std::runtime_error when the plot cannot be drawn; whatever @p curve throws
     */
    void show_plot(const std::string& formula, const std::vector<double>& xs, const std::vector<double>& ys,
                   const PlotCurve& curve, const PlotEnclosure& enclosure = {});

    /**
     * @brief Writes one failure report line.
     * @details Used by the key boundary and by Tk's background-error handler.
     * @param line the report, escaped to one line here
     */
    void report(std::string_view line);

    /**
     * @brief The interpreter, for tests that drive the window through its own commands.
     * @return the Tcl interpreter
     */
    Tcl_Interp* interp() const;

    /**
     * @brief Fits the display's font to its text again and moves its view.
     * @details Tk calls this when the display's size becomes known; a text
     *          too long at the smallest size shows the end it showed before
     *          (its end while typing, its beginning after a result), with the
     *          marker on the side where it goes on.
     */
    void refit_display();

private:
    /** @brief Which side of the display the text goes on past what is shown. */
    enum class Marker { Off, Before, After };

    void make_display();
    void make_tlacitka();
    void set_window_icon();

    /** @brief Loads and readies the plot windows when next idle; once per run. */
    void prepare_plots_soon();
    /**
     * @param show_end true to keep the text's end in view (typing), false for its beginning (a result)
     */
    void show_text(const std::string& text, bool show_end);

    /** @brief Puts a line under the display, or takes it away when @p text is empty. */
    void show_line(const std::string& text, theme::Colour colour);

    /** @brief Places the display, its marker and the line under it as marker_ and lift_ say. */
    void lay_out_display_row();

    /** @brief Width of the display's box, marker included, once the window is laid out; 0 or less before. */
    int display_box_width() const;

    /** @brief A length in pixels of the 600x400 design, grown with the window. */
    int scaled(int pixels) const;

    /** @brief Deletes the interpreter when the window goes. */
    struct InterpDeleter {
        void operator()(Tcl_Interp* interp) const;
    };

    std::unique_ptr<Tcl_Interp, InterpDeleter> root;  ///< interpreter of the main window "."
    /** @brief The window closed by another client ends the run as a close does, not with an X error. */
    std::unique_ptr<GoneWindowErrors> gone_window_errors_;
    Backend& backend;
    std::ostream& reports;    ///< where failure reports go
    std::string font_family;  ///< "Consolas", or its fallback where that is missing
    double scale_ = 1.0;      ///< window size over the design's, from the screen's DPI
    bool show_end_ = true;    ///< which end of a too long text the display shows
    bool plots_prepared_ = false;   ///< the plot windows are loaded, or will be when idle
    bool note_wanted_ = false;      ///< the text is a result, which says when it is cut short
    bool line_shown_ = false;       ///< a line is under the display
    bool line_is_failure_ = false;  ///< that line says why a press failed
    Marker marker_ = Marker::Off;   ///< where the text goes on past the display's edge
    int marker_width_ = 0;          ///< the marker's width, which ends the display at a whole character
    int lift_ = 0;                  ///< pixels the display rises by to make room for the line
    Marker laid_marker_ = Marker::Off;  ///< marker_ as the grid has it now
    int laid_marker_width_ = 0;         ///< marker_width_ as the grid has it now
    int laid_lift_ = 0;                 ///< lift_ as the grid has it now
};

}  // namespace calc
