/**
 * @file tk_options.hpp
 * @brief Every option of the Tk widget classes both windows make, and the
 *        option database entries that keep resource files away from them.
 * @details Tk reads the option database for every option of a widget before it
 *          applies the widget command's arguments, and a value there that it
 *          cannot parse (a user's font, colour, size, boolean or cursor) fails
 *          the creation even of a widget that gives that option itself. So the
 *          program enters every option of each class it makes in the database,
 *          above the priority of resource files, before the first widget of the
 *          class exists, and gives every option again in each widget command.
 *
 *          The values are Tk's own defaults, so Tk reads and allocates what it
 *          would without a database, except for the options through which a
 *          resource could run a script, show other text or images, make a key
 *          focusable or change the cursor: those hold the program's value.
 *          Each widget gives its own look on top.
 */
#pragma once

#include "tcl_call.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calc::tk {

/** @brief One option of a widget class. */
struct Option {
    const char* option;          ///< as a widget command takes it
    const char* resource;        ///< its name in the option database
    const char* resource_class;  ///< its class there
    const char* value;           ///< what the program gives it where a widget gives no value of its own
};

/** @brief A label's options (Tk 8.6). */
inline constexpr Option kLabelOptions[] = {
    {"-activebackground", "activeBackground", "Foreground", "#ececec"},
    {"-activeforeground", "activeForeground", "Background", "#000000"},
    {"-anchor", "anchor", "Anchor", "center"},
    {"-background", "background", "Background", "#d9d9d9"},
    {"-bitmap", "bitmap", "Bitmap", ""},
    {"-borderwidth", "borderWidth", "BorderWidth", "1"},
    {"-compound", "compound", "Compound", "none"},
    {"-cursor", "cursor", "Cursor", ""},
    {"-disabledforeground", "disabledForeground", "DisabledForeground", "#a3a3a3"},
    {"-font", "font", "Font", "TkDefaultFont"},
    {"-foreground", "foreground", "Foreground", "#000000"},
    {"-height", "height", "Height", "0"},
    {"-highlightbackground", "highlightBackground", "HighlightBackground", "#d9d9d9"},
    {"-highlightcolor", "highlightColor", "HighlightColor", "#000000"},
    {"-highlightthickness", "highlightThickness", "HighlightThickness", "0"},
    {"-image", "image", "Image", ""},
    {"-justify", "justify", "Justify", "center"},
    {"-padx", "padX", "Pad", "1"},
    {"-pady", "padY", "Pad", "1"},
    {"-relief", "relief", "Relief", "flat"},
    {"-state", "state", "State", "normal"},
    {"-takefocus", "takeFocus", "TakeFocus", "0"},
    {"-text", "text", "Text", ""},
    {"-textvariable", "textVariable", "Variable", ""},
    {"-underline", "underline", "Underline", "-1"},
    {"-width", "width", "Width", "0"},
    {"-wraplength", "wrapLength", "WrapLength", "0"},
};

/** @brief A button's options (Tk 8.6): never focusable, and a held key presses once. */
inline constexpr Option kButtonOptions[] = {
    {"-activebackground", "activeBackground", "Foreground", "#ececec"},
    {"-activeforeground", "activeForeground", "Background", "#000000"},
    {"-anchor", "anchor", "Anchor", "center"},
    {"-background", "background", "Background", "#d9d9d9"},
    {"-bitmap", "bitmap", "Bitmap", ""},
    {"-borderwidth", "borderWidth", "BorderWidth", "1"},
    {"-command", "command", "Command", ""},
    {"-compound", "compound", "Compound", "none"},
    {"-cursor", "cursor", "Cursor", ""},
    {"-default", "default", "Default", "disabled"},
    {"-disabledforeground", "disabledForeground", "DisabledForeground", "#a3a3a3"},
    {"-font", "font", "Font", "TkDefaultFont"},
    {"-foreground", "foreground", "Foreground", "#000000"},
    {"-height", "height", "Height", "0"},
    {"-highlightbackground", "highlightBackground", "HighlightBackground", "#d9d9d9"},
    {"-highlightcolor", "highlightColor", "HighlightColor", "#000000"},
    {"-highlightthickness", "highlightThickness", "HighlightThickness", "1"},
    {"-image", "image", "Image", ""},
    {"-justify", "justify", "Justify", "center"},
    {"-overrelief", "overRelief", "OverRelief", ""},
    {"-padx", "padX", "Pad", "3m"},
    {"-pady", "padY", "Pad", "1m"},
    {"-relief", "relief", "Relief", "raised"},
    {"-repeatdelay", "repeatDelay", "RepeatDelay", "0"},
    {"-repeatinterval", "repeatInterval", "RepeatInterval", "0"},
    {"-state", "state", "State", "normal"},
    {"-takefocus", "takeFocus", "TakeFocus", "0"},
    {"-text", "text", "Text", ""},
    {"-textvariable", "textVariable", "Variable", ""},
    {"-underline", "underline", "Underline", "-1"},
    {"-width", "width", "Width", "0"},
    {"-wraplength", "wrapLength", "WrapLength", "0"},
};

/** @brief An entry's options (Tk 8.6): Tk's focus rule and cursor, every character shown as it is, no callbacks. */
inline constexpr Option kEntryOptions[] = {
    {"-background", "background", "Background", "#ffffff"},
    {"-borderwidth", "borderWidth", "BorderWidth", "1"},
    {"-cursor", "cursor", "Cursor", "xterm"},
    {"-disabledbackground", "disabledBackground", "DisabledBackground", "#d9d9d9"},
    {"-disabledforeground", "disabledForeground", "DisabledForeground", "#a3a3a3"},
    {"-exportselection", "exportSelection", "ExportSelection", "1"},
    {"-font", "font", "Font", "TkTextFont"},
    {"-foreground", "foreground", "Foreground", "#000000"},
    {"-highlightbackground", "highlightBackground", "HighlightBackground", "#d9d9d9"},
    {"-highlightcolor", "highlightColor", "HighlightColor", "#000000"},
    {"-highlightthickness", "highlightThickness", "HighlightThickness", "1"},
    {"-insertbackground", "insertBackground", "Foreground", "#000000"},
    {"-insertborderwidth", "insertBorderWidth", "BorderWidth", "0"},
    {"-insertofftime", "insertOffTime", "OffTime", "300"},
    {"-insertontime", "insertOnTime", "OnTime", "600"},
    {"-insertwidth", "insertWidth", "InsertWidth", "2"},
    {"-invalidcommand", "invalidCommand", "InvalidCommand", ""},
    {"-justify", "justify", "Justify", "left"},
    {"-readonlybackground", "readonlyBackground", "ReadonlyBackground", "#d9d9d9"},
    {"-relief", "relief", "Relief", "sunken"},
    {"-selectbackground", "selectBackground", "Foreground", "#c3c3c3"},
    {"-selectborderwidth", "selectBorderWidth", "BorderWidth", "0"},
    {"-selectforeground", "selectForeground", "Background", "#000000"},
    {"-show", "show", "Show", ""},
    {"-state", "state", "State", "normal"},
    {"-takefocus", "takeFocus", "TakeFocus", ""},
    {"-textvariable", "textVariable", "Variable", ""},
    {"-validate", "validate", "Validate", "none"},
    {"-validatecommand", "validateCommand", "ValidateCommand", ""},
    {"-width", "width", "Width", "20"},
    {"-xscrollcommand", "xScrollCommand", "ScrollCommand", ""},
};

/** @brief A toplevel's options (Tk 8.6) that can change once it exists: no menu, no focus, no cursor of its own. */
inline constexpr Option kToplevelOptions[] = {
    {"-background", "background", "Background", "#d9d9d9"},
    {"-borderwidth", "borderWidth", "BorderWidth", "0"},
    {"-cursor", "cursor", "Cursor", ""},
    {"-height", "height", "Height", "0"},
    {"-highlightbackground", "highlightBackground", "HighlightBackground", "#d9d9d9"},
    {"-highlightcolor", "highlightColor", "HighlightColor", "#000000"},
    {"-highlightthickness", "highlightThickness", "HighlightThickness", "0"},
    {"-menu", "menu", "Menu", ""},
    {"-padx", "padX", "Pad", "0"},
    {"-pady", "padY", "Pad", "0"},
    {"-relief", "relief", "Relief", "flat"},
    {"-takefocus", "takeFocus", "TakeFocus", "0"},
    {"-width", "width", "Width", "0"},
};

/**
 * @brief A toplevel's options that Tk takes only when it makes the window: not
 *        embedded in another client's window nor a container, on the screen,
 *        visual and colour map of its parent.
 */
inline constexpr Option kToplevelCreationOptions[] = {
    {"-class", "class", "Class", "Toplevel"},
    {"-colormap", "colormap", "Colormap", ""},
    {"-container", "container", "Container", "0"},
    {"-screen", "screen", "Screen", ""},
    {"-use", "use", "Use", ""},
    {"-visual", "visual", "Visual", ""},
};

/**
 * @brief Enters a widget class's options in the option database above anything
 *        a resource file or the display's database holds.
 * @details Those enter at userDefault priority; interactive is above it, and
 *          Tk takes the entry of the highest priority however specific another
 *          is (a resource for one plot window's background included).
 * @param widget_class the class as Tk names it ("Button", or the plot window's class)
 */
inline void enter_in_database(Tcl_Interp* interp, std::string_view widget_class, std::span<const Option> options) {
    for (const Option& o : options) {
        tcl::call(interp, "option", "add", "*" + std::string(widget_class) + "." + o.resource, o.value, "interactive");
    }
}

/**
 * @brief The words of a widget command that give every option of its class:
 *        the widget's own values, then the class's for every option it leaves.
 * @details Each option is given once, so Tk parses no value only to replace it.
 * @param own the widget's options and values, alternating, as the command takes them
 * @return the words, to splice into the command
 */
template <class... Own>
tcl::Splice every_option(std::span<const Option> options, Own&&... own) {
    Tcl_Obj* words = Tcl_NewListObj(0, nullptr);
    (Tcl_ListObjAppendElement(nullptr, words, tcl::obj(std::forward<Own>(own))), ...);
    int count = 0;
    Tcl_Obj** given = nullptr;
    Tcl_ListObjGetElements(nullptr, words, &count, &given);
    std::vector<std::string_view> named;
    for (int i = 0; i < count; i += 2) named.emplace_back(Tcl_GetString(given[i]));
    for (const Option& o : options) {
        if (std::find(named.begin(), named.end(), o.option) != named.end()) continue;
        Tcl_ListObjAppendElement(nullptr, words, tcl::obj(o.option));
        Tcl_ListObjAppendElement(nullptr, words, tcl::obj(o.value));
    }
    return {words};
}

}  // namespace calc::tk
