/**
 * @file tcl_call.hpp
 * @brief Calls Tcl commands built from object lists, never from script text.
 * @details Every word is its own Tcl_Obj, so no text, whatever characters it
 *          holds, can change which command runs or what it does.
 */
#pragma once

#include "theme.hpp"

#include <tcl.h>

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace calc::tcl {

/** @brief A new string object. @param s its text (UTF-8) @return the object, reference count 0 */
inline Tcl_Obj* obj(std::string_view s) {
    return Tcl_NewStringObj(s.data(), static_cast<int>(s.size()));
}
/** @brief A new string object. @param s its text @return the object */
inline Tcl_Obj* obj(const char* s) { return obj(std::string_view(s)); }
/** @brief A new string object. @param s its text @return the object */
inline Tcl_Obj* obj(const std::string& s) { return obj(std::string_view(s)); }
/** @brief A new integer object. @param v its value @return the object */
inline Tcl_Obj* obj(int v) { return Tcl_NewIntObj(v); }
/** @brief A new double object. @param v its value @return the object */
inline Tcl_Obj* obj(double v) { return Tcl_NewDoubleObj(v); }
/** @brief A colour by its Tk name. @param c the colour @return the object */
inline Tcl_Obj* obj(theme::Colour c) { return obj(c.tk_name().data()); }
/** @brief Binary data (a PNG, say) as a byte array, never read as text. */
inline Tcl_Obj* obj(std::span<const unsigned char> bytes) {
    return Tcl_NewByteArrayObj(bytes.data(), static_cast<int>(bytes.size()));
}
/** @brief An existing object, passed through. @param o the object @return o */
inline Tcl_Obj* obj(Tcl_Obj* o) { return o; }

/**
 * @brief A list given to call() or try_call() in place of one argument: each of
 *        its elements becomes a word of its own.
 * @details For option lists kept in a table and shared by several commands.
 */
struct Splice {
    Tcl_Obj* list;  ///< the words, reference count 0 or owned elsewhere
};

/**
 * @brief A list object of the given elements.
 * @param items elements (each from obj())
 * @return the list, reference count 0
 */
inline Tcl_Obj* list(std::initializer_list<Tcl_Obj*> items) {
    return Tcl_NewListObj(static_cast<int>(items.size()), items.begin());
}

/**
 * @brief Runs one command at global level, each argument one word, and keeps
 *        Tcl's return code and result in the interpreter.
 * @details For clean-up paths where a failure is expected and not an error
 *          (a widget or image that may already be gone).
 * @param words the command name and its arguments (anything obj() accepts)
 * @return Tcl's return code (TCL_OK on success)
 */
template <class... Words>
int try_call(Tcl_Interp* interp, Words&&... words) {
    std::vector<Tcl_Obj*> objv;
    objv.reserve(sizeof...(Words));
    const auto add = [&objv](Tcl_Obj* o) {
        Tcl_IncrRefCount(o);
        objv.push_back(o);
    };
    const auto add_word = [&](auto&& word) {
        if constexpr (std::is_same_v<std::decay_t<decltype(word)>, Splice>) {
            // The list holds its elements; its own last reference may be this one.
            Tcl_IncrRefCount(word.list);
            int count = 0;
            Tcl_Obj** items = nullptr;
            Tcl_ListObjGetElements(nullptr, word.list, &count, &items);
            for (int i = 0; i < count; ++i) add(items[i]);
            Tcl_DecrRefCount(word.list);
        } else {
            add(obj(std::forward<decltype(word)>(word)));
        }
    };
    (add_word(std::forward<Words>(words)), ...);
    const int rc = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    return rc;
}

/**
 * @brief Runs one command at global level, each argument one word.
 * @param words the command name and its arguments (anything obj() accepts)
 * @return the command's result as text
 * @exception std::runtime_error carrying Tcl's error message when the command fails
 */
template <class... Words>
std::string call(Tcl_Interp* interp, Words&&... words) {
    const int rc = try_call(interp, std::forward<Words>(words)...);
    std::string result = Tcl_GetStringResult(interp);
    if (rc != TCL_OK) throw std::runtime_error(result);
    return result;
}

}  // namespace calc::tcl
