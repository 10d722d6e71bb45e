/**
 * @file plot_window.cpp
 * @brief The plot window: a toplevel with the plot area, the trace read-out
 *        and a "Reset view" button.
 * @details Tk events become calls on the window's PlotSession through one Tcl
 *          command per window, built from object lists. The plot area is a bare
 *          Tk window that no widget class draws into: cairo paints the frame
 *          and the overlay (trace marker, rubber band) over it into an image in
 *          the program's memory, which is put into the window (image_canvas);
 *          an exposure puts it again. Pointer motion repaints and puts only
 *          where the overlay was and is.
 *          Wheel: zoom at the pointer. Left drag: pan. Shift+left or right
 *          drag: zoom to a rectangle. Double-click, Escape, "Reset view": the
 *          first view. + and -: zoom; arrows: pan; Ctrl+W closes.
 */
#include "plot_windows_api.hpp"

#include "plot_desktop.hpp"
#include "plot_placement.hpp"
#include "plot_readout.hpp"
#include "plot_layout.hpp"
#include "plot_paint.hpp"
#include "plot_session.hpp"
#include "plot_style.hpp"
#include "tcl_call.hpp"
#include "tk_options.hpp"
#include "x_desktop.hpp"
// After the plot headers: Xlib's macros (Above, Below) would rename their words.
#include "gone_window_errors.hpp"
#include "image_canvas.hpp"

#include <cairo.h>
#include <tk.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace calc {
namespace {

/** @brief Key of the interpreter's table of open plot windows. */
constexpr const char* kRegistryKey = "calc-plot-windows";
/** @brief Class of the plot area, for its bindings. */
constexpr const char* kAreaClass = "OrlekPlotArea";
/** @brief Starts the window manager's title; the whole formula follows. */
constexpr std::string_view kWindowTitlePrefix = "Graph: ";
// The status line and the button look like the calculator around them.
constexpr theme::Colour kBackground = theme::kWindow;
constexpr theme::Colour kTextColour = theme::kText;
constexpr theme::Colour kButtonColour = theme::kKey;
constexpr theme::Colour kButtonPressedColour = theme::kKeyPressed;
/** @brief Label of the button that returns to the first view. */
constexpr const char* kResetLabel = "Reset view";
/** @brief The same button where the read-out needs the room: an anticlockwise arrow. */
constexpr const char* kResetIcon = "\u21BA";
/** @brief Shift's bit in the state of a pointer event. */
constexpr int kShiftMask = ShiftMask;

/**
 * @brief The plot windows' fonts, opened once for the whole run: the button's,
 *        then the read-out's, largest first, which it steps down through to
 *        show whole in the room it has.
 */
constexpr std::array<theme::FontSpec, 4> kFonts{{
    {"CalcPlotButton", 9, theme::kSansFamily},
    {"CalcPlotReadout", 9, theme::kMonoFallbackFamily},
    {"CalcPlotReadout8", 8, theme::kMonoFallbackFamily},
    {"CalcPlotReadout7", 7, theme::kMonoFallbackFamily},
}};
constexpr const char* kButtonFont = kFonts[0].name;
/** @brief Where the read-out's fonts start in kFonts. */
constexpr std::size_t kFirstReadoutFont = 1;
constexpr const char* kReadoutFont = kFonts[kFirstReadoutFont].name;
/** @brief The most lines the read-out takes: its three parts, one a line. */
constexpr int kMostReadoutLines = 3;

// Lengths of the status line at the design's scale, in pixels.
constexpr int kReadoutPadX = 8;
constexpr int kButtonPadX = 10;
constexpr int kButtonMarginX = 6;
constexpr int kButtonMarginY = 4;

/**
 * @brief How long a plot window keeps its image after it last drew or was
 *        shown, in milliseconds: an idle window holds no pixels, and paints
 *        them again from its session (a few milliseconds) when exposed.
 */
constexpr int kImageKeptMs = 3000;

/** @brief What a drag with a button held does. */
enum class DragMode { Idle, Pan, Band };

class PlotWindow;

/**
 * @brief The pixel centre of an event's position, which the session works with.
 * @return the centre of that pixel
 */
plot::Point pixel(double x, double y) { return {x + 0.5, y + 0.5}; }

/**
 * @brief The window's Tcl command.
 * @param objv the command, a subcommand and its numeric arguments
 * @return TCL_OK, or TCL_ERROR with the reason
 */
int window_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

/** @brief What Tk makes of an option's value: the resource a widget takes for it. */
enum class Resource { Font, Colour, Border };

/**
 * @brief The status line's options whose values (and defaults) Tk opens or asks
 *        the X server for; a highlight background taken as a border holds its
 *        colour too.
 */
constexpr std::array<std::pair<const char*, Resource>, 8> kHeldOptions{{
    {"-font", Resource::Font},
    {"-foreground", Resource::Colour},
    {"-activeforeground", Resource::Colour},
    {"-disabledforeground", Resource::Colour},
    {"-highlightcolor", Resource::Colour},
    {"-background", Resource::Border},
    {"-activebackground", Resource::Border},
    {"-highlightbackground", Resource::Border},
}};

/** @brief The open plot windows of one interpreter and what they share for the whole run. */
struct Registry {
    std::map<std::string, std::unique_ptr<PlotWindow>> windows;  ///< by toplevel path
    std::vector<Tk_Font> fonts;                                   ///< kFonts, then the status line's, held open
    std::vector<XColor*> colours;                                 ///< the status line's colours, held
    std::vector<Tk_3DBorder> borders;                             ///< the status line's backgrounds, held
    bool widgets_held = false;                                    ///< whether the status line's are held
    bool options_entered = false;                                 ///< whether the database has their options
    Tk_Window main = nullptr;                                     ///< whose destruction lets them go

    /** @brief Gives back everything held. */
    void release() {
        for (Tk_Font font : fonts) Tk_FreeFont(font);
        for (XColor* colour : colours) Tk_FreeColor(colour);
        for (Tk_3DBorder border : borders) Tk_Free3DBorder(border);
        fonts.clear();
        colours.clear();
        borders.clear();
    }
};

/**
 * @brief Frees the registry when the interpreter goes.
 */
void delete_registry(ClientData data, Tcl_Interp*);

/**
 * @brief The interpreter's table of open plot windows, made on first use.
 */
Registry& registry(Tcl_Interp* interp) {
    auto* table = static_cast<Registry*>(Tcl_GetAssocData(interp, kRegistryKey, nullptr));
    if (table == nullptr) {
        table = new Registry;
        Tcl_SetAssocData(interp, kRegistryKey, delete_registry, table);
    }
    return *table;
}

/**
 * @brief Lets what is held go with the main window, while its display is still open.
 */
void release_held(ClientData data, XEvent* event) {
    if (event->type != DestroyNotify) return;
    auto* table = static_cast<Registry*>(data);
    table->release();
    table->main = nullptr;
}

/**
 * @brief Creates the plot windows' named fonts and keeps them open for the run.
 * @details Tk closes a font when its last user goes; every plot window would
 *          otherwise open its fonts again, which costs more than the rest of
 *          building it.
 */
void hold_fonts(Tcl_Interp* interp) {
    Registry& table = registry(interp);
    Tk_Window main = Tk_MainWindow(interp);
    if (!table.fonts.empty() || main == nullptr) return;
    for (const theme::FontSpec& face : kFonts) {
        if (tcl::try_call(interp, "font", "configure", face.name) != TCL_OK) {
            tcl::call(interp, "font", "create", face.name, "-family", face.family, "-size", face.points);
        }
        Tcl_Obj* name = tcl::obj(face.name);
        Tcl_IncrRefCount(name);
        Tk_Font font = Tk_AllocFontFromObj(interp, main, name);
        Tcl_DecrRefCount(name);
        if (font == nullptr) throw std::runtime_error(Tcl_GetStringResult(interp));
        table.fonts.push_back(font);
    }
    table.main = main;
    Tk_CreateEventHandler(main, StructureNotifyMask, release_held, &table);
    Tcl_ResetResult(interp);
}

/**
 * @brief Keeps open for the run what the status line's widgets took from Tk.
 * @details Tk opens a widget's default font and colours before the values it
 *          is given replace them, and gives each back when its last user goes.
 *          Every plot window after a closed one would otherwise open the
 *          default font again and wait for the X server's answer for each
 *          colour: most of the time its widgets take to make. Asked of the
 *          first window's widgets; after hold_fonts().
 * @param widgets paths of a label and a button, made
 */
void hold_widget_resources(Tcl_Interp* interp, std::initializer_list<std::string_view> widgets) {
    Registry& table = registry(interp);
    if (table.widgets_held || table.main == nullptr) return;
    table.widgets_held = true;
    for (const std::string_view path : widgets) {
        for (const auto& [option, kind] : kHeldOptions) {
            if (tcl::try_call(interp, path, "configure", option) != TCL_OK) continue;
            // Name, database name and class, default, value.
            Tcl_Obj* info = Tcl_GetObjResult(interp);
            Tcl_IncrRefCount(info);
            int count = 0;
            Tcl_Obj** items = nullptr;
            if (Tcl_ListObjGetElements(nullptr, info, &count, &items) == TCL_OK && count == 5) {
                for (Tcl_Obj* value : {items[3], items[4]}) {
                    // A value Tk cannot open is not held: the widgets open their own as before.
                    if (kind == Resource::Font) {
                        if (Tk_Font font = Tk_AllocFontFromObj(interp, table.main, value)) table.fonts.push_back(font);
                    } else if (kind == Resource::Colour) {
                        if (XColor* colour = Tk_AllocColorFromObj(interp, table.main, value)) {
                            table.colours.push_back(colour);
                        }
                    } else if (Tk_3DBorder border = Tk_Alloc3DBorderFromObj(interp, table.main, value)) {
                        table.borders.push_back(border);
                    }
                }
            }
            Tcl_DecrRefCount(info);
        }
    }
    Tcl_ResetResult(interp);
}

/** @brief A number not used before for a window path in this process; 0 is left to the rehearsal. */
unsigned next_window_number() {
    static unsigned counter = 0;
    return ++counter;
}

/**
 * @brief One plot window: its widgets, its image, its Tcl command and its session.
 * @details Owned by the interpreter's registry; destroying the toplevel (the
 *          user closing it, or the calculator going) gives back the X
 *          resources at once, then removes the command and the object itself.
 */
class PlotWindow {
public:
    /**
     * @brief A window of the screen's scale, not yet made.
     * @param number the window's number, for its path and command
     * @param scale the window's growth for the screen
     */
    PlotWindow(Tcl_Interp* interp, unsigned number, double scale)
        : interp_(interp),
          top_(".plot" + std::to_string(number)),
          area_(top_ + ".area"),
          readout_(top_ + ".readout"),
          reset_(top_ + ".reset"),
          command_("::calc::plot" + std::to_string(number)),
          scale_(scale) {}

    PlotWindow(const PlotWindow&) = delete;
    PlotWindow& operator=(const PlotWindow&) = delete;

    /** @brief Undoes what build() made that the toplevel's destruction has not. */
    ~PlotWindow() {
        Tcl_CancelIdleCall(forget, this);
        Tcl_CancelIdleCall(idle_update, this);
        Tcl_DeleteTimerHandler(image_timer_);
        if (area_win_ != nullptr) Tk_DeleteEventHandler(area_win_, kAreaEvents, area_event, this);
        if (top_win_ != nullptr) Tk_DeleteEventHandler(top_win_, StructureNotifyMask, destroyed, this);
        if (top_win_ != nullptr) Tk_DeleteEventHandler(top_win_, StructureNotifyMask, top_configured, this);
        if (command_made_) Tcl_DeleteCommand(interp_, command_.c_str());
    }

    /** @brief Lets go of the interpreter, which is being deleted and takes everything with it. */
    void abandon() { command_made_ = false; }

    /** @brief The toplevel's path. */
    const std::string& path() const { return top_; }

    /**
     * @brief Creates the widgets and bindings, withdrawn, at the plot's own size.
     * @param title the window manager's title
     * @exception std::runtime_error when Tk or the X server fails
     */
    void build(const std::string& title) {
        gone_window_errors_.emplace(Tk_Display(Tk_MainWindow(interp_)));
        Tcl_CreateObjCommand(interp_, command_.c_str(), window_command, this, nullptr);
        command_made_ = true;
        // Every option is given here (see tk_options.hpp); toplevel's -use,
        // -container, -screen, -visual, -colormap and -class are read only at
        // creation. Withdrawn until placed, so it never flashes over the calculator.
        tcl::call(interp_, "toplevel", top_, "-use", "", "-container", 0, "-screen", "", "-visual", "", "-colormap",
                  "", "-class", theme::kWindowClass.data(),
                  tk::every_option(tk::kToplevelOptions, "-background", kBackground, "-highlightbackground",
                                   kBackground, "-highlightcolor", kBackground));
        tcl::call(interp_, "wm", "withdraw", top_);
        tcl::call(interp_, "wm", "title", top_, title);
        top_win_ = window(top_);
        Tk_CreateEventHandler(top_win_, StructureNotifyMask, destroyed, this);
        Tk_CreateEventHandler(top_win_, StructureNotifyMask, top_configured, this);

        // No widget class: Tk neither draws into it nor reads a resource for it
        // (every frame reads "use" from the option database, whatever it is given).
        area_win_ = Tk_CreateWindowFromPath(interp_, Tk_MainWindow(interp_), area_.c_str(), nullptr);
        if (area_win_ == nullptr) throw std::runtime_error(Tcl_GetStringResult(interp_));
        Tk_SetClass(area_win_, kAreaClass);
        const plot::ImageSize natural = plot::default_image_size(scale_);
        Tk_GeometryRequest(area_win_, natural.width, natural.height);
        Tk_CreateEventHandler(area_win_, kAreaEvents, area_event, this);

        label_like("label", tk::kLabelOptions, readout_, kReadoutFont);
        label_like("button", tk::kButtonOptions, reset_, kButtonFont, "-text", kResetLabel, "-anchor", "center",
                   "-command", word_list({"reset"}), "-background", kButtonColour, "-activebackground",
                   kButtonPressedColour, "-padx", plot::scaled_pixels(kButtonPadX, scale_));
        hold_widget_resources(interp_, {readout_, reset_});
        tcl::call(interp_, "grid", area_, "-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "nsew");
        tcl::call(interp_, "grid", readout_, "-row", 1, "-column", 0, "-sticky", "ew", "-padx",
                  plot::scaled_pixels(kReadoutPadX, scale_));
        tcl::call(interp_, "grid", reset_, "-row", 1, "-column", 1, "-padx",
                  plot::scaled_pixels(kButtonMarginX, scale_), "-pady", plot::scaled_pixels(kButtonMarginY, scale_));
        tcl::call(interp_, "grid", "rowconfigure", top_, 0, "-weight", 1);
        tcl::call(interp_, "grid", "columnconfigure", top_, 0, "-weight", 1);
        bind_events();

        tcl::call(interp_, "update", "idletasks");
        Tk_MakeWindowExist(area_win_);
        canvas_.emplace(area_win_);
        name_window(title);

        button_row_height_ = std::stoi(tcl::call(interp_, "winfo", "reqheight", top_)) - Tk_ReqHeight(area_win_);
        least_width_ = plot::min_image_size(scale_).width;
        // At its least width the window still holds the widest read-out, on as many lines as it takes.
        least_height_ = plot::min_image_size(scale_).height + status_layout(least_width_).height;
        tcl::call(interp_, "wm", "minsize", top_, least_width_, least_height_);
    }

    /**
     * @brief Places the window beside the calculator, shows it and paints the
     *        first view at the size it opens at.
     * @details The first view is laid out for the plot area the placement
     *          leaves, so a window shrunk to the room beside the calculator is
     *          drawn once, at its own size. It is painted in memory before the
     *          window is shown, which costs the X server nothing, and the
     *          exposure that follows the map puts the pixels in.
     * @param already_open how many plot windows were open before this one
     * @param over the formula over intervals of x, which proves what the window draws
     * @exception std::runtime_error when Tk, the X server or drawing fails; whatever @p f throws
     */
    void show(int already_open, const std::string& formula, const plot::PlotFunction& f,
              const interval::EnclosureFunction& over, const std::vector<double>& xs, const std::vector<double>& ys) {
        const plot::PlotPlacement at = place(already_open);
        tcl::call(interp_, "wm", "geometry", top_, geometry(at));
        // Tk gives the withdrawn window its size and the grid lays it out now, not after the map.
        fit_status_line(at.window.width);
        tcl::call(interp_, "update", "idletasks");
        session_.emplace(formula, plot::PlotFormula{f, over}, xs, ys, Tk_Width(area_win_), Tk_Height(area_win_),
                         scale_);
        // Painted in the program's memory before the window is shown: the
        // exposure that follows its map puts the pixels in at once.
        paint();
        // The grid maps the plot area only when the event loop sees the window mapped; mapped now, it is
        // exposed as soon as the window manager shows the window.
        Tk_MapWindow(area_win_);
        tcl::call(interp_, "wm", "deiconify", top_);
        tcl::call(interp_, "focus", top_);
    }

    /**
     * @brief Lays out and paints a small plot in the window built withdrawn,
     *        without showing it: what the first window of a run would set up
     *        (the window manager's frame for a new window, the status line,
     *        the image and its shared memory, cairo's glyphs) is then ready.
     */
    void rehearse() {
        plot_desktop(interp_);
        const plot::ImageSize size = plot::default_image_size(scale_);
        fit_status_line(size.width);
        const std::vector<double> xs{-1, 0, 1};
        // The variable itself, with its enclosures, so the proof's paths are warmed up too.
        const plot::PlotFormula identity{
            [](std::span<const double> at, std::span<double> out) { std::copy(at.begin(), at.end(), out.begin()); },
            [](std::span<const interval::Interval> over, std::span<interval::Enclosure> out) {
                for (std::size_t i = 0; i < over.size(); ++i) out[i] = interval::Enclosure::variable(over[i]);
            }};
        session_.emplace("X", identity, xs, xs, size.width, size.height, scale_);
        paint();
    }

    /** @brief What the window shows, for tests. */
    PlotWindowState state() const {
        PlotWindowState s{session_->view(),         session_->home(),     "", "", session_->plot_area(),
                          session_->frame().width,  session_->frame().height, drawn_width(), drawn_height(),
                          shown_damage_.has_value() && session_->overlay().marker.has_value(), frames_, scale_};
        for (const plot::LabelBox& label : session_->frame().labels) {
            if (label.role == plot::LabelRole::Title) s.title = label.text;
        }
        s.readout = readout_text_;
        return s;
    }

    /**
     * @brief Wheel notches at the pointer, merged with any not yet shown.
     * @param notches up is positive
     */
    void on_wheel(plot::Point at, double notches) {
        pointer_ = at;
        pending_.notches += notches;
        pending_.wheel_at = at;
        schedule();
    }

    /**
     * @brief A button went down over the plot area.

     * @param mode pan (left button) or rubber band (right button, or the left with Shift)
     */
    void on_press(plot::Point at, DragMode mode) {
        catch_up();
        drag_ = session_->has_plot() && session_->plot_area().contains(at) ? mode : DragMode::Idle;
        drag_start_ = drag_last_ = at;
    }

    /** @brief The pointer moved with a button held. */
    void on_drag(plot::Point at) {
        pointer_ = at;
        if (drag_ == DragMode::Pan) {
            pending_.dx += at.x - drag_last_.x;
            pending_.dy += at.y - drag_last_.y;
            drag_last_ = at;
            schedule();
        } else if (drag_ == DragMode::Band) {
            catch_up();
            session_->set_band(plot::Band{drag_start_, at});
            retrace();
            show_overlay();
        }
    }

    /** @brief The button went up: a rubber band zooms to its rectangle. */
    void on_release(plot::Point at) {
        catch_up();
        const DragMode mode = std::exchange(drag_, DragMode::Idle);
        if (mode != DragMode::Band) return;
        if (session_->zoom_to_band(drag_start_, at)) {
            view_changed();
        } else {
            session_->set_band(std::nullopt);
            show_overlay();
        }
    }

    /** @brief The pointer moved over the plot area, or came in. */
    void on_motion(plot::Point at) {
        pointer_ = at;
        // A view change waiting to be drawn traces at the pointer when it is drawn.
        if (scheduled_) return;
        retrace();
        show_overlay();
    }

    /** @brief The pointer left the plot area. */
    void on_leave() {
        pointer_.reset();
        session_->end_trace();
        show_readout("");
        show_overlay();
    }

    /** @brief Back to the first view. */
    void on_reset() {
        catch_up();
        session_->reset();
        view_changed();
    }

    /** @brief One keyboard step of zoom or pan. */
    void on_key(plot::PlotKey key) {
        catch_up();
        session_->key(key, pointer_);
        view_changed();
    }

    /** @brief Closes the window. */
    void on_close() { tcl::call(interp_, "destroy", top_); }

private:
    /** @brief The plot area's X events handled in C: drawing, size and crossings. */
    static constexpr long kAreaEvents = ExposureMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask;

    /** @brief An event's binding: the event, the subcommand and the fields Tk substitutes. */
    struct Binding {
        const char* event;                        ///< Tk's event pattern
        std::initializer_list<const char*> words; ///< the subcommand and its % fields
    };

    /** @brief View changes waiting for the next idle moment, merged. */
    struct Pending {
        std::optional<std::pair<int, int>> size;  ///< the plot area's new size
        double notches = 0;                       ///< wheel notches
        plot::Point wheel_at{};                   ///< where the last notch was
        double dx = 0;                            ///< pan to the right
        double dy = 0;                            ///< pan downwards
    };

    /** @brief A number Tk's winfo gives of a window. */
    int number(const char* what, const std::string& path) const {
        return std::stoi(tcl::call(interp_, "winfo", what, path));
    }

    /**
     * @brief Names the window to the window manager before it is shown: the
     *        title as a text property of the right type (Tk writes STRING
     *        whatever it holds), the instance of every window of the program
     *        (Tk's would be this window's path), the host and the process.
     * @details Tk made its wrapper while the window was laid out withdrawn and
     *          writes none of these again when it is shown.
     */
    void name_window(const std::string& title) const {
        Display* dpy = Tk_Display(top_win_);
        const Window wrapper = desktop::managed_window(dpy, Tk_WindowId(top_win_));
        if (wrapper == RootWindow(dpy, Tk_ScreenNumber(top_win_))) return;
        desktop::name_window(dpy, wrapper, {title, theme::kProgramName, theme::kWindowClass.data()});
    }

    /** @brief A window by path. @exception std::runtime_error when there is none */
    Tk_Window window(const std::string& path) const {
        Tk_Window tkwin = Tk_NameToWindow(interp_, path.c_str(), Tk_MainWindow(interp_));
        if (tkwin == nullptr) throw std::runtime_error(Tcl_GetStringResult(interp_));
        return tkwin;
    }

    /**
     * @brief Makes a label or button in the status line's look, with every option given.
     * @param kind "label" or "button"
     * @param options every option of its class (tk_options.hpp)
     * @param font its named font
     * @param more further options, overriding these
     */
    template <class... More>
    void label_like(const char* kind, std::span<const tk::Option> options, const std::string& path, const char* font,
                    More&&... more) {
        tcl::call(interp_, kind, path,
                  tk::every_option(options, "-activebackground", kBackground, "-activeforeground", kTextColour,
                                   "-anchor", "w", "-background", kBackground, "-borderwidth", 0,
                                   "-disabledforeground", kTextColour, "-font", font, "-foreground", kTextColour,
                                   "-highlightbackground", kBackground, "-highlightcolor", kBackground,
                                   "-highlightthickness", 0, "-justify", "left", "-padx", 0, "-pady", 0,
                                   "-relief", "flat", std::forward<More>(more)...));
    }

    /**
     * @brief Where the window opens and at what size: beside the calculator, a
     *        step from the plots before it, never larger than the screen.
     * @param already_open how many plot windows were open before this one
     * @return the window's size and its frame's corner
     */
    plot::PlotPlacement place(int already_open) const {
        const PlotDesktop d = plot_desktop(interp_);
        const plot::FrameExtents& frame = d.plot_frame;
        // A screen smaller than the smallest plot makes the smallest size the screen's.
        const plot::WindowSize least{
            std::min(least_width_, d.desktop.screen.width - frame.left - frame.right),
            std::min(least_height_, d.desktop.screen.height - frame.top - frame.bottom)};
        if (least.width < least_width_ || least.height < least_height_) {
            tcl::call(interp_, "wm", "minsize", top_, least.width, least.height);
        }
        return plot::place_plot_window(
            d.desktop, {{number("reqwidth", top_), number("reqheight", top_)}, least, frame, scale_}, already_open);
    }

    /** @brief A placement for wm geometry. as WxH+X+Y */
    static std::string geometry(const plot::PlotPlacement& at) {
        // With a position Tk asks for the frame's corner to go there, decorations outside the size.
        return std::to_string(at.window.width) + "x" + std::to_string(at.window.height) + "+" +
               std::to_string(at.frame.x) + "+" + std::to_string(at.frame.y);
    }

    /**
     * @brief A call of this window's command as a Tcl list: for bindings and the button.
     * @param words the subcommand and its arguments
     * @return a new list object
     */
    Tcl_Obj* word_list(std::initializer_list<const char*> words) const {
        Tcl_Obj* list = tcl::list({tcl::obj(command_)});
        for (const char* w : words) Tcl_ListObjAppendElement(nullptr, list, tcl::obj(w));
        return list;
    }

    /** @brief Binds the pointer on the plot area and the keys on the whole window. */
    void bind_events() {
        // A bound script is this window's command with the event's numbers: no other text gets in.
        const Binding on_area[] = {
            {"<Button-4>", {"wheel", "%x", "%y", "1"}},
            {"<Button-5>", {"wheel", "%x", "%y", "-1"}},
            {"<ButtonPress-1>", {"press", "%x", "%y", "%s"}},
            {"<ButtonPress-3>", {"bandpress", "%x", "%y"}},
            {"<B1-Motion>", {"drag", "%x", "%y"}},
            {"<B3-Motion>", {"drag", "%x", "%y"}},
            {"<ButtonRelease-1>", {"release", "%x", "%y"}},
            {"<ButtonRelease-3>", {"release", "%x", "%y"}},
            {"<Double-Button-1>", {"reset"}},
            {"<Motion>", {"trace", "%x", "%y"}},
        };
        for (const Binding& b : on_area) tcl::call(interp_, "bind", area_, b.event, word_list(b.words));
        const Binding on_keys[] = {
            {"<Key-Escape>", {"reset"}},     {"<Key-plus>", {"zoomin"}},    {"<Key-KP_Add>", {"zoomin"}},
            {"<Key-equal>", {"zoomin"}},     {"<Key-minus>", {"zoomout"}},  {"<Key-KP_Subtract>", {"zoomout"}},
            {"<Key-Left>", {"left"}},        {"<Key-Right>", {"right"}},    {"<Key-Up>", {"vertical", "1"}},
            {"<Key-Down>", {"vertical", "-1"}}, {"<Control-Key-w>", {"close"}}, {"<Control-Key-W>", {"close"}},
        };
        for (const Binding& b : on_keys) tcl::call(interp_, "bind", top_, b.event, word_list(b.words));
    }

    /**
     * @brief The plot area's exposures, size changes, crossings and end.
     */
    static void area_event(ClientData data, XEvent* event) {
        auto* w = static_cast<PlotWindow*>(data);
        try {
            switch (event->type) {
            case Expose:
                w->copy_to_window({event->xexpose.x, event->xexpose.y, event->xexpose.width, event->xexpose.height});
                break;
            case ConfigureNotify:
                w->on_configure(event->xconfigure.width, event->xconfigure.height);
                break;
            case EnterNotify:
                w->on_motion(pixel(event->xcrossing.x, event->xcrossing.y));
                break;
            case LeaveNotify:
                // A grab (a click the window manager takes, a drag) is no leaving:
                // the pointer is still over the plot.
                if (event->xcrossing.mode == NotifyNormal) w->on_leave();
                break;
            case DestroyNotify:
                w->canvas_.reset();
                w->area_win_ = nullptr;
                break;
            default:
                break;
            }
        } catch (const std::exception& e) {
            w->report(e.what());
        }
    }

    /** @brief The window has a size: the status line is laid out for its width. */
    static void top_configured(ClientData data, XEvent* event) {
        if (event->type != ConfigureNotify) return;
        auto* w = static_cast<PlotWindow*>(data);
        try {
            w->fit_status_line(event->xconfigure.width);
        } catch (const std::exception& e) {
            w->report(e.what());
        }
    }

    /**
     * @brief The plot area has a size; a new one is drawn when idle.
     */
    void on_configure(int width, int height) {
        // Laid out before show() makes the first view, which takes the size then.
        if (!session_) return;
        const plot::ImageSize size = plot::clamp_image_size(width, height, scale_);
        if (size.width == session_->frame().width && size.height == session_->frame().height) {
            pending_.size.reset();
            return;
        }
        pending_.size = {width, height};
        schedule();
    }

    /** @brief Draws the merged view changes once the events queued now are handled. */
    void schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        Tcl_DoWhenIdle(idle_update, this);
    }

    /** @brief Draws what is waiting now, before an event that must see it. */
    void catch_up() {
        if (!scheduled_) return;
        Tcl_CancelIdleCall(idle_update, this);
        apply_pending();
    }

    /**
     * @brief The idle step of schedule(); a failure goes to the interpreter's background error handler.
     */
    static void idle_update(ClientData data) {
        auto* w = static_cast<PlotWindow*>(data);
        try {
            w->apply_pending();
        } catch (const std::exception& e) {
            w->report(e.what());
        }
    }

    /** @brief Applies the merged size, zoom and pan, then draws once. */
    void apply_pending() {
        scheduled_ = false;
        const Pending p = std::exchange(pending_, Pending{});
        try {
            if (p.size) session_->resize(p.size->first, p.size->second);
            if (p.notches != 0) session_->wheel(p.wheel_at, p.notches);
            if (p.dx != 0 || p.dy != 0) session_->drag(p.dx, p.dy);
        } catch (...) {
            // The session kept its view and took the new size: show that.
            redraw();
            throw;
        }
        view_changed();
    }

    /**
     * @brief Reports a failure of an event outside any Tcl command through the background error handler.
     * @param what the reason
     */
    void report(const char* what) {
        Tcl_SetObjResult(interp_, tcl::obj(std::string("plot window: ") + what));
        Tcl_BackgroundException(interp_, TCL_ERROR);
    }

    /**
     * @brief Follows the toplevel's destruction: the window gives back what it made.
     * @details Runs inside Tk's event dispatch, so the object is freed once that returns.
     */
    static void destroyed(ClientData data, XEvent* event) {
        if (event->type != DestroyNotify) return;
        auto* window = static_cast<PlotWindow*>(data);
        window->top_win_ = nullptr;
        Tcl_DoWhenIdle(forget, window);
    }

    /**
     * @brief Removes a closed window from its interpreter's table, which frees it.
     */
    static void forget(ClientData data) {
        auto* window = static_cast<PlotWindow*>(data);
        registry(window->interp_).windows.erase(window->top_);
        // A window's frames and curve leave holes that the allocator keeps
        // unless asked: without this, opening many plots again grows the
        // process by their whole size a second time.
        malloc_trim(0);
    }

    /** @brief The size of the pixels the window shows. */
    int drawn_width() const { return canvas_ ? canvas_->width() : 0; }
    int drawn_height() const { return canvas_ ? canvas_->height() : 0; }

    /** @brief Shows a part of the plot in the window, painting the image again if an idle spell let it go. */
    void copy_to_window(const Box& box) {
        if (!canvas_ || area_win_ == nullptr || !session_) return;
        if (!canvas_->ready()) {
            paint();
            canvas_->show({0, 0, drawn_width(), drawn_height()});
            return;
        }
        canvas_->show(box);
        keep_image();
    }

    /** @brief The image stays for kImageKeptMs more. */
    void keep_image() {
        Tcl_DeleteTimerHandler(image_timer_);
        image_timer_ = Tcl_CreateTimerHandler(kImageKeptMs, release_image, this);
    }

    /** @brief An idle window gives its image back. */
    static void release_image(ClientData data) {
        auto* w = static_cast<PlotWindow*>(data);
        w->image_timer_ = nullptr;
        if (w->canvas_) w->canvas_->release();
    }

    /** @brief Draws the overlay as it is now over the frame, keeping the frame's pixels under it. */
    void compose_overlay() {
        shown_damage_ = damage();
        if (!shown_damage_) return;
        canvas_->keep(*shown_damage_);
        cairo_t* cr = canvas_->draw();
        cairo_save(cr);
        cairo_rectangle(cr, shown_damage_->x, shown_damage_->y, shown_damage_->w, shown_damage_->h);
        cairo_clip(cr);
        plot::paint_overlay(cr, session_->frame(), session_->overlay());
        cairo_restore(cr);
    }

    /** @brief Paints the whole frame and its overlay into the image. */
    void paint() {
        if (!canvas_) return;
        canvas_->fit(session_->frame().width, session_->frame().height);
        keep_image();
        plot::paint_frame(canvas_->draw(), session_->frame(), session_->curve(), session_->points());
        compose_overlay();
        ++frames_;
    }

    /** @brief Paints the whole frame and its overlay and shows them. */
    void redraw() {
        paint();
        copy_to_window({0, 0, drawn_width(), drawn_height()});
    }

    /** @brief Shows the overlay as it is now: only where it was and where it is are painted again. */
    void show_overlay() {
        if (!canvas_) return;
        if (!canvas_->ready()) {
            // Let go while idle: the whole image is painted again, overlay and all.
            redraw();
            return;
        }
        const std::optional<Box> was = shown_damage_;
        canvas_->restore();
        compose_overlay();
        for (const std::optional<Box>& box : {was, shown_damage_}) {
            if (box) copy_to_window(*box);
        }
    }

    /** @brief The pixels the session's overlay covers. @return them, or none without an overlay */
    std::optional<Box> damage() const {
        const std::optional<plot::PixelRect> rect = plot::overlay_damage(session_->frame(), session_->overlay());
        if (!rect) return std::nullopt;
        return Box::around(*rect);
    }

    /** @brief After the view moved: the read-out and marker follow at once, then the frame is shown. */
    void view_changed() {
        retrace();
        redraw();
    }

    /** @brief Traces the curve again at the pointer's last position over the plot area. */
    void retrace() {
        if (!pointer_ || !session_->has_plot()) return;
        const std::optional<std::string> readout = session_->trace(*pointer_, false);
        show_readout(readout.value_or(""));
    }

    /**
     * @brief Sets the status line's read-out, whole: at the largest size and on
     *        the fewest lines (its parts, in order) that the room beside the
     *        button and the status line's height hold.
     * @param text the read-out, or "" for none
     */
    void show_readout(const std::string& text) {
        readout_text_ = text;
        const int room = readout_room(status_width_);
        const int height = std::max(button_row_height_, status_minsize_);
        const std::vector<std::string> parts = split_readout(text);
        for (int lines = 1; lines <= kMostReadoutLines; ++lines) {
            for (std::size_t f = kFirstReadoutFont; f < kFonts.size(); ++f) {
                const std::optional<std::string> wrapped = wrap(parts, readout_font(f), room, lines);
                if (!wrapped || lines * linespace(readout_font(f)) > height) continue;
                tcl::call(interp_, readout_, "configure", "-font", kFonts[f].name, "-text", *wrapped);
                return;
            }
        }
        // A room narrower than the widest read-out's parts (a screen smaller than the window's least width).
        tcl::call(interp_, readout_, "configure", "-font", kFonts.back().name, "-text", text);
    }

    /**
     * @brief Lays the status line out for a window width: the button shows its
     *        label where the widest read-out fits beside it in the button's
     *        row, else an icon; the line is as high as the widest read-out
     *        needs at that width.
     */
    void fit_status_line(int width) {
        if (width == status_width_) return;
        status_width_ = width;
        const StatusLayout layout = status_layout(width);
        if (layout.icon != reset_is_icon_) {
            reset_is_icon_ = layout.icon;
            tcl::call(interp_, reset_, "configure", "-text", layout.icon ? kResetIcon : kResetLabel);
        }
        if (layout.height != status_minsize_) {
            status_minsize_ = layout.height;
            tcl::call(interp_, "grid", "rowconfigure", top_, 1, "-minsize", layout.height);
        }
        show_readout(readout_text_);
    }

    /**
     * @brief Whether the widest read-out fits a room of a width and height, on
     *        some number of lines in one of the read-out's fonts.
     */
    bool fitting_lines(int room, int height) const {
        const std::vector<std::string> widest = plot::widest_readout_parts();
        for (int lines = 1; lines <= kMostReadoutLines; ++lines) {
            for (std::size_t f = kFirstReadoutFont; f < kFonts.size(); ++f) {
                if (lines * linespace(readout_font(f)) <= height && wrap(widest, readout_font(f), room, lines)) return true;
            }
        }
        return false;
    }

    /** @brief How the status line is laid out at a width. */
    struct StatusLayout {
        bool icon;   ///< whether the button shows its icon
        int height;  ///< the line's least height
    };

    /** @brief The button's form and the status line's height at a window width. */
    StatusLayout status_layout(int width) const {
        if (fitting_lines(room_beside(width, kResetLabel), button_row_height_)) return {false, button_row_height_};
        const int room = room_beside(width, kResetIcon);
        if (fitting_lines(room, button_row_height_)) return {true, button_row_height_};
        const Tk_Font smallest = readout_font(kFonts.size() - 1);
        for (int lines = 1; lines < kMostReadoutLines; ++lines) {
            if (wrap(plot::widest_readout_parts(), smallest, room, lines)) return {true, lines * linespace(smallest)};
        }
        return {true, kMostReadoutLines * linespace(smallest)};
    }

    /** @brief The read-out's room in a window of a width, beside the button as it is. */
    int readout_room(int width) const { return room_beside(width, reset_is_icon_ ? kResetIcon : kResetLabel); }

    /** @brief The read-out's room in a window of a width, beside the button with a text. */
    int room_beside(int width, const char* button_text) const {
        const int button = Tk_TextWidth(button_font(), button_text, static_cast<int>(std::strlen(button_text))) +
                           2 * plot::scaled_pixels(kButtonPadX, scale_);
        return width - 2 * plot::scaled_pixels(kReadoutPadX, scale_) - button -
               2 * plot::scaled_pixels(kButtonMarginX, scale_);
    }

    /** @brief The read-out's parts: a point's name, "x = …" and "f(x) = …". */
    static std::vector<std::string> split_readout(const std::string& text) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(plot::kReadoutSeparator, from)) != std::string::npos;
             from = at + plot::kReadoutSeparator.size()) {
            parts.push_back(text.substr(from, at - from));
        }
        parts.push_back(text.substr(from));
        return parts;
    }

    /**
     * @brief Parts joined on lines of a room, as many on a line as fit, in order.
     * @return the text, or none when it takes more lines or a part alone is wider than the room
     */
    static std::optional<std::string> wrap(const std::vector<std::string>& parts, Tk_Font font, int room, int lines) {
        const auto width = [&](const std::string& t) { return Tk_TextWidth(font, t.data(), static_cast<int>(t.size())); };
        std::string text;
        std::string line;
        int used = 1;
        for (const std::string& part : parts) {
            const std::string longer = line.empty() ? part : line + std::string(plot::kReadoutSeparator) + part;
            if (width(longer) <= room) {
                line = longer;
                continue;
            }
            if (line.empty() || width(part) > room || ++used > lines) return std::nullopt;
            text += line + "\n";
            line = part;
        }
        return text + line;
    }

    /** @brief The read-out's font at an index of kFonts, held open for the run. */
    Tk_Font readout_font(std::size_t index) const { return registry(interp_).fonts[index]; }
    Tk_Font button_font() const { return registry(interp_).fonts[0]; }
    static int linespace(Tk_Font font) {
        Tk_FontMetrics metrics{};
        Tk_GetFontMetrics(font, &metrics);
        return metrics.linespace;
    }

    Tcl_Interp* interp_;                  ///< the calculator's interpreter
    std::string top_;                     ///< the toplevel's path
    std::string area_;                    ///< path of the plot area
    std::string readout_;                 ///< path of the read-out label
    std::string reset_;                   ///< path of the "Reset view" button
    std::string command_;                 ///< the window's Tcl command
    double scale_;                        ///< growth for the screen
    std::optional<plot::PlotSession> session_;  ///< the view, the curve and the frame, from show() on
    bool command_made_ = false;           ///< whether command_ exists
    /** @brief Over every request made for the window, from build() until after the canvas is gone. */
    std::optional<GoneWindowErrors> gone_window_errors_;
    std::string readout_text_;            ///< the read-out shown, on one line
    int status_width_ = 0;                ///< the window width the status line is laid out for
    int status_minsize_ = 0;              ///< the status line's least height there
    int button_row_height_ = 0;           ///< the button's row, which the read-out shares
    bool reset_is_icon_ = false;          ///< whether the button shows its icon for the read-out's room
    int least_width_ = 0;                 ///< the window's least width (wm minsize)
    int least_height_ = 0;                ///< the window's least height
    Tk_Window top_win_ = nullptr;         ///< the toplevel while it exists
    Tk_Window area_win_ = nullptr;        ///< the plot area while it exists
    std::optional<ImageCanvas> canvas_;   ///< the frame with the overlay over it, as the window shows it
    std::optional<Box> shown_damage_;     ///< the overlay's box, whose frame pixels the canvas keeps
    Tcl_TimerToken image_timer_ = nullptr;  ///< lets the image go when the window has been idle
    long frames_ = 0;                     ///< whole frames drawn
    bool scheduled_ = false;              ///< whether idle_update is due
    Pending pending_;                     ///< view changes merged until then
    std::optional<plot::Point> pointer_;  ///< the pointer over the plot area, for tracing after a view change
    DragMode drag_ = DragMode::Idle;      ///< what the held button does
    plot::Point drag_start_{};            ///< where the drag began
    plot::Point drag_last_{};             ///< where the drag was at its last event
};

/** @brief One subcommand of a window's command: its name, argument count and action. */
struct Subcommand {
    const char* name;                                          ///< its word (first, for Tcl_GetIndexFromObjStruct)
    int args;                                                  ///< numbers after it
    void (*run)(PlotWindow&, const std::array<double, 3>& a);  ///< its action on them
};

/** @brief Everything the bindings and the button ask of a window; the empty entry ends it for Tcl. */
constexpr std::array<Subcommand, 15> kSubcommands{{
    {"wheel", 3, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_wheel(pixel(a[0], a[1]), a[2]); }},
    {"press", 3, [](PlotWindow& w, const std::array<double, 3>& a) {
         const bool shift = (static_cast<int>(a[2]) & kShiftMask) != 0;
         w.on_press(pixel(a[0], a[1]), shift ? DragMode::Band : DragMode::Pan);
     }},
    {"bandpress", 2,
     [](PlotWindow& w, const std::array<double, 3>& a) { w.on_press(pixel(a[0], a[1]), DragMode::Band); }},
    {"drag", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_drag(pixel(a[0], a[1])); }},
    {"release", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_release(pixel(a[0], a[1])); }},
    {"trace", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_motion(pixel(a[0], a[1])); }},
    {"reset", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_reset(); }},
    {"zoomin", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::ZoomIn); }},
    {"zoomout", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::ZoomOut); }},
    {"left", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::PanLeft); }},
    {"right", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::PanRight); }},
    {"vertical", 1, [](PlotWindow& w, const std::array<double, 3>& a) {
         w.on_key(a[0] > 0 ? plot::PlotKey::PanUp : plot::PlotKey::PanDown);
     }},
    {"close", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_close(); }},
    {nullptr, 0, nullptr},
}};

int window_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto& window = *static_cast<PlotWindow*>(data);
    int index = 0;
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "subcommand ?number ...?");
        return TCL_ERROR;
    }
    if (Tcl_GetIndexFromObjStruct(interp, objv[1], kSubcommands.data(), sizeof(Subcommand), "subcommand", TCL_EXACT,
                                  &index) != TCL_OK) {
        return TCL_ERROR;
    }
    const Subcommand& sub = kSubcommands[static_cast<std::size_t>(index)];
    if (objc - 2 != sub.args) {
        Tcl_WrongNumArgs(interp, 2, objv, "?number ...?");
        return TCL_ERROR;
    }
    std::array<double, 3> args{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(sub.args); ++i) {
        if (Tcl_GetDoubleFromObj(interp, objv[2 + i], &args[i]) != TCL_OK) return TCL_ERROR;
    }
    try {
        sub.run(window, args);
        Tcl_ResetResult(interp);
        return TCL_OK;
    } catch (const std::exception& e) {
        Tcl_SetObjResult(interp, tcl::obj(std::string("plot window: ") + e.what()));
    } catch (...) {
        Tcl_SetObjResult(interp, tcl::obj("plot window: unknown failure"));
    }
    return TCL_ERROR;
}

void delete_registry(ClientData data, Tcl_Interp*) {
    auto* table = static_cast<Registry*>(data);
    for (auto& [path, window] : table->windows) window->abandon();
    if (table->main != nullptr) {
        Tk_DeleteEventHandler(table->main, StructureNotifyMask, release_held, table);
        table->release();
    }
    delete table;
}

/**
 * @brief The windows' growth for the screen, as the calculator's.
 * @return 1, 1.5, 2, ...
 */
double screen_scale(Tcl_Interp* interp) {
    double tk_scaling = 1.0;
    if (Tcl_GetDouble(nullptr, tcl::call(interp, "tk", "scaling").c_str(), &tk_scaling) != TCL_OK) return 1.0;
    return theme::window_scale(tk_scaling);
}

/**
 * @brief Enters every option of the classes the plot windows make in the
 *        option database, once per interpreter, so no resource file's value is
 *        read for them (tk_options.hpp).
 */
void enter_options(Tcl_Interp* interp) {
    Registry& table = registry(interp);
    if (std::exchange(table.options_entered, true)) return;
    tk::enter_in_database(interp, "Label", tk::kLabelOptions);
    tk::enter_in_database(interp, "Button", tk::kButtonOptions);
    tk::enter_in_database(interp, theme::kWindowClass.data(), tk::kToplevelOptions);
    tk::enter_in_database(interp, theme::kWindowClass.data(), tk::kToplevelCreationOptions);
}

void open_window(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
                 const std::vector<double>& xs, const std::vector<double>& ys, const interval::EnclosureFunction& over) {
    hold_fonts(interp);
    enter_options(interp);
    auto& open = registry(interp).windows;
    const int already_open = static_cast<int>(open.size());
    auto window = std::make_unique<PlotWindow>(interp, next_window_number(), screen_scale(interp));
    PlotWindow& w = *window;
    const std::string path = w.path();
    open.emplace(path, std::move(window));
    try {
        w.build(std::string(kWindowTitlePrefix) + std::string(plot::kTitlePrefix) + formula);
        w.show(already_open, formula, f, over, xs, ys);
    } catch (...) {
        tcl::try_call(interp, "destroy", path);
        open.erase(path);
        throw;
    }
}

void prepare_windows(Tcl_Interp* interp) {
    if (Tk_MainWindow(interp) == nullptr) return;
    hold_fonts(interp);
    plot::warm_up_text(screen_scale(interp));
    // A window built and painted but never shown, then destroyed: the first
    // plot the user asks for then costs what every later one does. Number 0 is
    // no user's window, so the plots keep their numbers (and their resources' names).
    PlotWindow rehearsal(interp, 0, screen_scale(interp));
    try {
        rehearsal.build("");
        rehearsal.rehearse();
    } catch (...) {
        tcl::try_call(interp, "destroy", rehearsal.path());
        throw;
    }
    tcl::call(interp, "destroy", rehearsal.path());
}

std::optional<PlotWindowState> window_state(Tcl_Interp* interp, const std::string& toplevel) {
    const auto& open = registry(interp).windows;
    const auto found = open.find(toplevel);
    if (found == open.end()) return std::nullopt;
    return found->second->state();
}

}  // namespace
}  // namespace calc

// The library's exports: the program's calls and the tests' (plot_windows_api.hpp).
extern "C" __attribute__((visibility("default")))
const calc::PlotWindowCalls calc_plot_window_calls{calc::kPlotWindowsStamp, calc::open_window, calc::prepare_windows};
extern "C" __attribute__((visibility("default")))
const calc::PlotWindowTestCalls calc_plot_window_test_calls{calc::kPlotWindowsStamp, calc::window_state};
