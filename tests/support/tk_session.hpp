/**
 * @file tk_session.hpp
 * @brief A Tk application of its own for a test or a benchmark, torn down with it.
 */
#pragma once

#include <tcl.h>
#include <tk.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace calc::test {

/**
 * @brief An interpreter with Tk loaded and its main window withdrawn.
 * @details Tk keeps per-process state, so Tcl_FindExecutable runs once; each
 *          session then owns one interpreter and destroys its windows and the
 *          interpreter when it ends, whatever the test did.
 */
class TkSession {
public:
    /** @exception std::runtime_error when Tk cannot start (no display, say) */
    TkSession() {
        static std::once_flag started;
        std::call_once(started, [] { Tcl_FindExecutable(nullptr); });
        interp_ = Tcl_CreateInterp();
        if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
            const std::string message = Tcl_GetStringResult(interp_);
            Tcl_DeleteInterp(interp_);
            throw std::runtime_error(message);
        }
        Tcl_EvalEx(interp_, "wm withdraw .", -1, TCL_EVAL_GLOBAL);
    }

    ~TkSession() {
        if (Tk_MainWindow(interp_) != nullptr) Tcl_EvalEx(interp_, "destroy .", -1, TCL_EVAL_GLOBAL);
        Tcl_DeleteInterp(interp_);
    }

    TkSession(const TkSession&) = delete;
    TkSession& operator=(const TkSession&) = delete;

    /** @return the session's interpreter */
    Tcl_Interp* interp() const { return interp_; }

private:
    Tcl_Interp* interp_ = nullptr;  ///< owned
};

}  // namespace calc::test
