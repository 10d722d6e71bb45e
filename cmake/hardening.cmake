# @file hardening.cmake
# @brief Builds the program the way Debian builds its packages: stack
#        protector, fortified libc calls, format checks, full RELRO with
#        immediate binding and a position-independent executable. The flags
#        come from dpkg-buildflags, so they follow whatever the installed
#        Debian release considers hardened instead of a copy that ages here.
#
# Only the ordinary g++ build is hardened: the sanitizer and fuzzer builds
# bring their own instrumentation, and _FORTIFY_SOURCE's checked libc calls
# would get between AddressSanitizer and the overflows it is there to report.
# The flags go on calc_build_flags, which every target of the project links,
# so this file is included once that target exists.
#
# Turn off with -DCALC_HARDEN=OFF. CALC_HARDENED tells later files (and the
# install test) whether the flags are in effect.

option(CALC_HARDEN "Build with Debian's hardening flags from dpkg-buildflags" ON)

set(CALC_HARDENED OFF)
if(NOT CALC_HARDEN OR CALC_FUZZ OR CALC_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
endif()

find_program(CALC_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CALC_DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags not found (package dpkg-dev): building without hardening flags")
    return()
endif()

# Asks dpkg-buildflags for one of its variables as a CMake list. Every
# hardening feature is on; the reproducible-build flags are left out, as they
# rewrite the source paths a developer's debugger needs.
function(calc_dpkg_buildflags variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
                ${CALC_DPKG_BUILDFLAGS} --get ${variable}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

calc_dpkg_buildflags(CPPFLAGS calc_cppflags)
calc_dpkg_buildflags(CXXFLAGS calc_cxxflags)
calc_dpkg_buildflags(LDFLAGS calc_ldflags)

# The build type already chooses optimisation and debug information.
list(FILTER calc_cxxflags EXCLUDE REGEX "^-(O.*|g.*)$")
string(JOIN " " calc_flags_shown ${calc_cppflags} ${calc_cxxflags} ${calc_ldflags})
message(STATUS "Hardening flags: ${calc_flags_shown}")
# glibc warns that _FORTIFY_SOURCE does nothing without optimisation, so an
# unoptimised Debug build goes without it.
list(TRANSFORM calc_cppflags REPLACE "^(-D_FORTIFY_SOURCE.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")

target_compile_options(calc_build_flags INTERFACE ${calc_cppflags} ${calc_cxxflags})
target_link_options(calc_build_flags INTERFACE ${calc_ldflags})

# Position-independent executables even where g++ does not make them by default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(CALC_HARDENED ON)
