/**
 * @file plot_cairo.hpp
 * @brief Owners of cairo objects, for every surface and context the plot draws with.
 */
#pragma once

#include <cairo.h>

#include <memory>

namespace calc::plot {

/** @brief Deleter of a cairo surface. */
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
/** @brief Deleter of a cairo context. */
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
/** @brief An owned cairo surface. */
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
/** @brief An owned cairo context. */
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

}  // namespace calc::plot
