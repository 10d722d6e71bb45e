/**
 * @file plot_window.cpp
 * @brief The plot window: a toplevel with the plot's image, a status line with
 *        the trace read-out and a "Reset view" button.
 * @details Tk events become calls on the window's PlotSession through one Tcl
 *          command per window, built from object lists; the session redraws
 *          into its own buffer and the window copies that into a photo image.
 *          Wheel: zoom at the pointer. Left drag: pan. Shift+left or right
 *          drag: zoom to a rectangle. Double-click, Escape, "Reset view": the
 *          first view. + and -: zoom; arrows: pan.
 */
#include "plot_window.hpp"

#include "plot_desktop.hpp"
#include "plot_placement.hpp"
#include "plot_renderer.hpp"
#include "plot_session.hpp"
#include "plot_style.hpp"
#include "tcl_call.hpp"

#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace calc {
namespace {

/** @brief The hidden one-pixel image that keeps the photo colour table of the calculator's screen. */
constexpr const char* kColourKeeperPhoto = "calc_plot_colours";
/** @brief The unmapped widget that shows kColourKeeperPhoto, which is what makes the table. */
constexpr const char* kColourKeeperPath = ".plotcolours";
/** @brief Key of the interpreter's table of open plot windows. */
constexpr const char* kRegistryKey = "calc-plot-windows";
/** @brief Class of every window of the program, so desktops group them with the calculator. */
constexpr const char* kWindowClass = "Orlek-calc";
/** @brief Starts the window manager's title; the whole formula follows. */
constexpr std::string_view kWindowTitlePrefix = "Graph: ";
// The status line and the button look like the calculator around them.
constexpr theme::Colour kBackground = theme::kWindow;
constexpr theme::Colour kTextColour = theme::kText;
constexpr theme::Colour kButtonColour = theme::kKey;
constexpr theme::Colour kButtonPressedColour = theme::kKeyPressed;
/** @brief Label of the button that returns to the first view. */
constexpr const char* kResetLabel = "Reset view";
/** @brief Shift's bit in the state of a pointer event. */
constexpr int kShiftMask = ShiftMask;

/** @brief What a drag with a button held does. */
enum class DragMode { Idle, Pan, Band };

class PlotWindow;

/**
 * @brief The pixel centre of an event's position, which the session works with.
 * @param x the event's x
 * @param y the event's y
 * @return the centre of that pixel
 */
plot::Point pixel(double x, double y) { return {x + 0.5, y + 0.5}; }

/**
 * @brief The window's Tcl command.
 * @param data the PlotWindow
 * @param interp the interpreter
 * @param objc number of words
 * @param objv the command, a subcommand and its numeric arguments
 * @return TCL_OK, or TCL_ERROR with the reason
 */
int window_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

/** @brief The open plot windows of one interpreter, by toplevel path. */
using Registry = std::map<std::string, std::unique_ptr<PlotWindow>>;

/**
 * @brief Frees the registry when the interpreter goes.
 * @param data the Registry
 */
void delete_registry(ClientData data, Tcl_Interp*);

/**
 * @brief The interpreter's table of open plot windows, made on first use.
 * @param interp the interpreter
 * @return the table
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
 * @brief A number not used before for a window path in this process.
 * @return the number
 */
unsigned next_window_number() {
    static unsigned counter = 0;
    return ++counter;
}

/**
 * @brief One plot window: its widgets, its photo, its Tcl command and its session.
 * @details Owned by the interpreter's registry; destroying the toplevel (the
 *          user closing it, or the calculator going) removes the window's
 *          command and photo and then the object itself.
 */
class PlotWindow {
public:
    /**
     * @brief Draws the first view and builds the window around it (not yet shown).
     * @param interp the interpreter
     * @param number the window's number, for its path, command and photo names
     * @param formula the formula as typed
     * @param f the formula at any x
     * @param xs the first samples
     * @param ys the values there
     * @exception std::runtime_error when Tk fails; whatever @p f throws
     */
    PlotWindow(Tcl_Interp* interp, unsigned number, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys)
        : interp_(interp),
          top_(".plot" + std::to_string(number)),
          image_(top_ + ".image"),
          readout_(top_ + ".bar.readout"),
          photo_name_("calc_plot" + std::to_string(number)),
          command_("::calc::plot" + std::to_string(number)),
          session_(formula, f, xs, ys) {}

    PlotWindow(const PlotWindow&) = delete;
    PlotWindow& operator=(const PlotWindow&) = delete;

    /** @brief Undoes what build() made that the toplevel's destruction does not. */
    ~PlotWindow() {
        Tcl_CancelIdleCall(forget, this);
        if (command_made_) Tcl_DeleteCommand(interp_, command_.c_str());
        if (photo_made_) delete_photo();
    }

    /** @brief Lets go of the interpreter, which is being deleted and takes everything with it. */
    void abandon() { command_made_ = photo_made_ = false; }

    /** @brief The toplevel's path. @return it */
    const std::string& path() const { return top_; }

    /**
     * @brief Creates the widgets, bindings and photo, and shows the first image.
     * @param title the window manager's title
     * @exception std::runtime_error when Tk fails
     */
    void build(const std::string& title) {
        Tcl_CreateObjCommand(interp_, command_.c_str(), window_command, this, nullptr);
        command_made_ = true;
        // Withdrawn until placed, so it never flashes over the calculator.
        tcl::call(interp_, "toplevel", top_, "-class", kWindowClass, "-background", kBackground);
        tcl::call(interp_, "wm", "withdraw", top_);
        tcl::call(interp_, "wm", "title", top_, title);
        tcl::call(interp_, "image", "create", "photo", photo_name_);
        photo_made_ = true;
        photo_ = Tk_FindPhoto(interp_, photo_name_.c_str());
        if (photo_ == nullptr) throw std::runtime_error("plot window: no photo image");

        // Every option that holds a command is set, so no X resource can attach code.
        tcl::call(interp_, "label", image_, "-image", photo_name_, "-borderwidth", 0, "-highlightthickness", 0,
                  "-padx", 0, "-pady", 0, "-background", kBackground);
        const std::string bar = top_ + ".bar";
        tcl::call(interp_, "frame", bar, "-background", kBackground);
        tcl::call(interp_, "label", readout_, "-text", "", "-anchor", "w", "-font", "TkFixedFont",
                  "-background", kBackground, "-foreground", kTextColour);
        tcl::call(interp_, "button", bar + ".reset", "-text", kResetLabel, "-command", word_list({"reset"}),
                  "-background", kButtonColour, "-foreground", kTextColour, "-activebackground",
                  kButtonPressedColour, "-activeforeground", kTextColour, "-highlightthickness", 0, "-relief",
                  "flat", "-borderwidth", 0, "-takefocus", 0, "-padx", 10);
        tcl::call(interp_, "pack", bar, "-side", "bottom", "-fill", "x");
        tcl::call(interp_, "pack", bar + ".reset", "-side", "right", "-padx", 6, "-pady", 4);
        tcl::call(interp_, "pack", readout_, "-side", "left", "-padx", 8, "-fill", "x", "-expand", 1);
        tcl::call(interp_, "pack", image_, "-side", "top", "-fill", "both", "-expand", 1);
        bind_events();
        put_image();

        // Smallest size: the smallest image the plot draws, with the status line below it.
        tcl::call(interp_, "update", "idletasks");
        const int bar_height = std::stoi(tcl::call(interp_, "winfo", "reqheight", bar));
        tcl::call(interp_, "wm", "minsize", top_, plot::kMinWidth, plot::kMinHeight + bar_height);

        Tk_Window tkwin = Tk_NameToWindow(interp_, top_.c_str(), Tk_MainWindow(interp_));
        if (tkwin == nullptr) throw std::runtime_error(Tcl_GetStringResult(interp_));
        Tk_CreateEventHandler(tkwin, StructureNotifyMask, destroyed, this);
    }

    /**
     * @brief Places the window beside the calculator and shows it.
     * @param already_open how many plot windows were open before this one
     */
    void show(int already_open) {
        const auto number = [&](const char* what) { return std::stoi(tcl::call(interp_, "winfo", what, top_)); };
        plot::WindowSize minimum{};
        std::istringstream(tcl::call(interp_, "wm", "minsize", top_)) >> minimum.width >> minimum.height;
        const PlotDesktop d = plot_desktop(interp_);
        const plot::PlotPlacement place = plot::place_plot_window(
            d.desktop, {{number("reqwidth"), number("reqheight")}, minimum, d.plot_frame}, already_open);
        // With a position Tk asks for the frame's corner to go there, decorations outside the size.
        tcl::call(interp_, "wm", "geometry", top_,
                  std::to_string(place.window.width) + "x" + std::to_string(place.window.height) + "+" +
                      std::to_string(place.frame.x) + "+" + std::to_string(place.frame.y));
        tcl::call(interp_, "wm", "deiconify", top_);
        tcl::call(interp_, "focus", top_);
    }

    /** @brief What the window shows, for tests. @return its state */
    PlotWindowState state() const {
        PlotWindowState s{session_.view(), session_.home(), "", "", session_.plot_area(), session_.image().width,
                          session_.image().height};
        for (const plot::LabelBox& label : session_.renderer().frame().labels) {
            if (label.role == plot::LabelRole::Title) s.title = label.text;
        }
        s.readout = tcl::call(interp_, readout_, "cget", "-text");
        return s;
    }

    /** @brief The image's widget has a new size. @param width its width @param height its height */
    void on_resize(double width, double height) {
        const plot::PlotImage img = session_.image();
        if (static_cast<int>(width) == img.width && static_cast<int>(height) == img.height) return;
        session_.resize(static_cast<int>(width), static_cast<int>(height));
        view_changed();
    }

    /** @brief Wheel notches at the pointer. @param at the pointer @param notches up is positive */
    void on_wheel(plot::Point at, double notches) {
        pointer_ = at;
        session_.wheel(at, notches);
        view_changed();
    }

    /**
     * @brief A button went down over the image.
     * @param at where
     * @param mode pan (left button) or rubber band (right button, or the left with Shift)
     */
    void on_press(plot::Point at, DragMode mode) {
        drag_ = session_.has_plot() && session_.plot_area().contains(at) ? mode : DragMode::Idle;
        drag_start_ = drag_last_ = at;
    }

    /** @brief The pointer moved with a button held. @param at where it is now */
    void on_drag(plot::Point at) {
        pointer_ = at;
        if (drag_ == DragMode::Pan) {
            session_.drag(at.x - drag_last_.x, at.y - drag_last_.y);
            drag_last_ = at;
            view_changed();
        } else if (drag_ == DragMode::Band) {
            session_.set_band(plot::Band{drag_start_, at});
            put_image();
        }
    }

    /** @brief The button went up: a rubber band zooms to its rectangle. @param at where */
    void on_release(plot::Point at) {
        const DragMode mode = std::exchange(drag_, DragMode::Idle);
        if (mode == DragMode::Band) {
            if (!session_.zoom_to_band(drag_start_, at)) session_.set_band(std::nullopt);
            view_changed();
        }
    }

    /** @brief The pointer moved over the image. @param at where */
    void on_motion(plot::Point at) {
        pointer_ = at;
        retrace();
        put_image();
    }

    /** @brief The pointer left the image. */
    void on_leave() {
        pointer_.reset();
        session_.end_trace();
        show_readout("");
        put_image();
    }

    /** @brief Back to the first view. */
    void on_reset() {
        session_.reset();
        view_changed();
    }

    /** @brief One keyboard step of zoom or pan. @param key the step */
    void on_key(plot::PlotKey key) {
        session_.key(key);
        view_changed();
    }

private:
    /** @brief An event's binding: the event, the subcommand and the fields Tk substitutes. */
    struct Binding {
        const char* event;                       ///< Tk's event pattern
        std::initializer_list<const char*> words; ///< the subcommand and its % fields
    };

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

    /** @brief Binds the pointer on the image and the keys on the whole window. */
    void bind_events() {
        // A bound script is this window's command with the event's numbers: no other text gets in.
        const Binding on_image[] = {
            {"<Configure>", {"resize", "%w", "%h"}},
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
            {"<Leave>", {"leave"}},
        };
        for (const Binding& b : on_image) tcl::call(interp_, "bind", image_, b.event, word_list(b.words));
        const Binding on_keys[] = {
            {"<Key-Escape>", {"reset"}},     {"<Key-plus>", {"zoomin"}},    {"<Key-KP_Add>", {"zoomin"}},
            {"<Key-equal>", {"zoomin"}},     {"<Key-minus>", {"zoomout"}},  {"<Key-KP_Subtract>", {"zoomout"}},
            {"<Key-Left>", {"left"}},        {"<Key-Right>", {"right"}},    {"<Key-Up>", {"vertical", "1"}},
            {"<Key-Down>", {"vertical", "-1"}},
        };
        for (const Binding& b : on_keys) tcl::call(interp_, "bind", top_, b.event, word_list(b.words));
    }

    /**
     * @brief Follows the toplevel's destruction: the window gives back what it made.
     * @details Runs inside Tk's event dispatch, so the object is freed once that returns.
     * @param data the PlotWindow
     * @param event the structure event
     */
    static void destroyed(ClientData data, XEvent* event) {
        if (event->type != DestroyNotify) return;
        auto* window = static_cast<PlotWindow*>(data);
        Tcl_DoWhenIdle(forget, window);
    }

    /**
     * @brief Removes a closed window from its interpreter's table, which frees it.
     * @param data the PlotWindow
     */
    static void forget(ClientData data) {
        auto* window = static_cast<PlotWindow*>(data);
        registry(window->interp_).erase(window->top_);
    }

    /** @brief Deletes the photo image; it may already be gone with the interpreter. */
    void delete_photo() {
        tcl::try_call(interp_, "image", "delete", photo_name_);
        Tcl_ResetResult(interp_);
    }

    /** @brief Copies the session's image into the photo, which Tk then shows. */
    void put_image() {
        const plot::PlotImage img = session_.image();
        Tk_PhotoImageBlock block{};
        block.pixelPtr = const_cast<unsigned char*>(img.pixels);
        block.width = img.width;
        block.height = img.height;
        block.pitch = img.stride;
        block.pixelSize = 4;
        block.offset[0] = plot::kPixelOffsets.red;
        block.offset[1] = plot::kPixelOffsets.green;
        block.offset[2] = plot::kPixelOffsets.blue;
        // The image is opaque: an alpha offset past the pixel tells Tk so, which spares
        // it a scan of every pixel's alpha for transparent areas.
        block.offset[3] = block.pixelSize;
        int shown_width = 0;
        int shown_height = 0;
        Tk_PhotoGetSize(photo_, &shown_width, &shown_height);
        // Putting the block grows the photo by itself; only a smaller image needs a new size first.
        const bool shrinks = img.width < shown_width || img.height < shown_height;
        if ((shrinks && Tk_PhotoSetSize(interp_, photo_, img.width, img.height) != TCL_OK) ||
            Tk_PhotoPutBlock(interp_, photo_, &block, 0, 0, img.width, img.height, TK_PHOTO_COMPOSITE_SET) !=
                TCL_OK) {
            throw std::runtime_error(Tcl_GetStringResult(interp_));
        }
    }

    /** @brief After the view moved: the read-out follows at once, then the image is shown. */
    void view_changed() {
        retrace();
        put_image();
    }

    /** @brief Traces the curve again at the pointer's last position over the image. */
    void retrace() {
        if (!pointer_ || !session_.has_plot()) return;
        const std::optional<std::string> readout = session_.trace(*pointer_, false);
        show_readout(readout.value_or(""));
    }

    /**
     * @brief Sets the status line's read-out.
     * @param text the read-out, or "" for none
     */
    void show_readout(const std::string& text) { tcl::call(interp_, readout_, "configure", "-text", text); }

    Tcl_Interp* interp_;                  ///< the calculator's interpreter
    std::string top_;                     ///< the toplevel's path
    std::string image_;                   ///< path of the label showing the photo
    std::string readout_;                 ///< path of the read-out label
    std::string photo_name_;              ///< the photo image's name
    std::string command_;                 ///< the window's Tcl command
    plot::PlotSession session_;           ///< the view, the curve and the image
    Tk_PhotoHandle photo_ = nullptr;      ///< the photo, once made
    bool command_made_ = false;           ///< whether command_ exists
    bool photo_made_ = false;             ///< whether the photo exists
    std::optional<plot::Point> pointer_;  ///< the pointer over the image, for tracing after a view change
    DragMode drag_ = DragMode::Idle;      ///< what the held button does
    plot::Point drag_start_{};            ///< where the drag began
    plot::Point drag_last_{};             ///< where the drag was at its last event
};

/** @brief One subcommand of a window's command: its name, argument count and action. */
struct Subcommand {
    std::string_view name;                                     ///< its word
    int args;                                                  ///< numbers after it
    void (*run)(PlotWindow&, const std::array<double, 3>& a);  ///< its action on them
};

/** @brief Everything the bindings and the button ask of a window. */
constexpr std::array<Subcommand, 14> kSubcommands{{
    {"resize", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_resize(a[0], a[1]); }},
    {"wheel", 3, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_wheel(pixel(a[0], a[1]), a[2]); }},
    {"press", 3, [](PlotWindow& w, const std::array<double, 3>& a) {
         const bool shift = (static_cast<int>(a[2]) & kShiftMask) != 0;
         w.on_press(pixel(a[0], a[1]), shift ? DragMode::Band : DragMode::Pan);
     }},
    {"bandpress", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_press(pixel(a[0], a[1]), DragMode::Band); }},
    {"drag", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_drag(pixel(a[0], a[1])); }},
    {"release", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_release(pixel(a[0], a[1])); }},
    {"trace", 2, [](PlotWindow& w, const std::array<double, 3>& a) { w.on_motion(pixel(a[0], a[1])); }},
    {"leave", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_leave(); }},
    {"reset", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_reset(); }},
    {"zoomin", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::ZoomIn); }},
    {"zoomout", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::ZoomOut); }},
    {"left", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::PanLeft); }},
    {"right", 0, [](PlotWindow& w, const std::array<double, 3>&) { w.on_key(plot::PlotKey::PanRight); }},
    {"vertical", 1, [](PlotWindow& w, const std::array<double, 3>& a) {
         w.on_key(a[0] > 0 ? plot::PlotKey::PanUp : plot::PlotKey::PanDown);
     }},
}};

int window_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto& window = *static_cast<PlotWindow*>(data);
    try {
        if (objc >= 2) {
            const std::string_view word = Tcl_GetString(objv[1]);
            for (const Subcommand& sub : kSubcommands) {
                if (sub.name != word) continue;
                if (objc - 2 != sub.args) break;
                std::array<double, 3> args{};
                for (std::size_t i = 0; i < static_cast<std::size_t>(sub.args); ++i) {
                    if (Tcl_GetDoubleFromObj(interp, objv[2 + i], &args[i]) != TCL_OK) return TCL_ERROR;
                }
                sub.run(window, args);
                Tcl_ResetResult(interp);
                return TCL_OK;
            }
        }
        Tcl_WrongNumArgs(interp, 1, objv, "subcommand ?number ...?");
    } catch (const std::exception& e) {
        Tcl_SetObjResult(interp, tcl::obj(std::string("plot window: ") + e.what()));
    } catch (...) {
        Tcl_SetObjResult(interp, tcl::obj("plot window: unknown failure"));
    }
    return TCL_ERROR;
}

void delete_registry(ClientData data, Tcl_Interp*) {
    auto* table = static_cast<Registry*>(data);
    for (auto& [path, window] : *table) window->abandon();
    delete table;
}

}  // namespace

void show_plot(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys) {
    Registry& open = registry(interp);
    const int already_open = static_cast<int>(open.size());
    auto window = std::make_unique<PlotWindow>(interp, next_window_number(), formula, f, xs, ys);
    PlotWindow& w = *window;
    const std::string path = w.path();
    open.emplace(path, std::move(window));
    try {
        w.build(std::string(kWindowTitlePrefix) + std::string(plot::kTitlePrefix) + formula);
        w.show(already_open);
    } catch (...) {
        // Keep the failure's own words, not whatever the clean-up leaves behind.
        const std::string reason = Tcl_GetStringResult(interp);
        tcl::try_call(interp, "destroy", path);
        open.erase(path);
        throw;
    }
}

void prepare_plot_windows(Tcl_Interp* interp) {
    if (Tk_MainWindow(interp) == nullptr) return;
    if (tcl::call(interp, "winfo", "exists", kColourKeeperPath) == "0") {
        tcl::call(interp, "image", "create", "photo", kColourKeeperPhoto, "-width", 1, "-height", 1);
        tcl::call(interp, "label", kColourKeeperPath, "-image", kColourKeeperPhoto);
    }
    plot::warm_up_text();
}

std::optional<PlotWindowState> plot_window_state(Tcl_Interp* interp, const std::string& toplevel) {
    const Registry& open = registry(interp);
    const auto found = open.find(toplevel);
    if (found == open.end()) return std::nullopt;
    return found->second->state();
}

}  // namespace calc
