# @file package.cmake
# @brief Makes the installed program into a Debian package with CPack, so it
#        installs, upgrades and uninstalls through apt like any other desktop
#        program instead of through a saved install manifest.
#
# Build:   ./dev.sh package          (or: cd build && cpack -G DEB)
# Install: sudo apt install ./build/orlek-calc_*.deb
#
# The package holds what cmake/install.cmake installs (placed under /usr),
# plus the two files Debian wants in /usr/share/doc/orlek-calc: a
# machine-readable copyright file made from LICENSE and a changelog dated by
# the release date (CALC_RELEASE_DATE, set in install.cmake). Those two
# belong to the package only, so a plain `cmake --install` leaves them out.
# Included at the end of the top-level CMakeLists.txt, after install.cmake
# (whose calc_gzip and release date it uses).

set(CPACK_PACKAGE_NAME orlek-calc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orlek Calculator Project")
set(CPACK_PACKAGE_CONTACT "Seed b865a10b maintainers <maintainers@users.noreply.c-seed-b865a10b.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "dark desktop calculator with exact big integers and a formula plotter")
# Debian wants the lines of the long description at most 80 columns wide.
set(CPACK_PACKAGE_DESCRIPTION [=[
Orlek Calculator opens one dark window with a one-line display above a
keypad of 25 keys.

The "=" key evaluates the display as an infix expression. Factorials and
powers are computed with exact big integers, so 25! and 2^100 show every
digit; everything else is computed in double precision. An n-th root is
written degree√radicand: 3√27 is 3.

The "Graph" key reads the display as a formula in X and plots it for X from
-10 to 10 in a plot window of its own, with a read-out of the coordinates
under the pointer and zoom by dragging a rectangle.]=])

set(CPACK_GENERATOR DEB)
# Written to CPackConfig.cmake escaped, so the quotes above survive.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries come from the binary itself (dpkg-shlibdeps); the font is loaded
# by name at run time, so no linker can see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
execute_process(COMMAND date -u -R -d "${CALC_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE CALC_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(CALC_DEB_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# The copyright file in Debian's machine-readable format, with the licence
# text of LICENSE: the holder from its "Copyright (c)" line, every line of the
# notice after it indented by one space and blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE calc_license)
if(NOT calc_license MATCHES "Copyright \\(c\\) ([^\n]*)\n+(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line followed by its terms")
endif()
set(CALC_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" CALC_LICENSE_TEXT " ${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " CALC_LICENSE_TEXT "${CALC_LICENSE_TEXT}")

set(calc_deb_dir ${PROJECT_BINARY_DIR}/debian)
file(CONFIGURE OUTPUT ${calc_deb_dir}/doc/copyright @ONLY CONTENT
[=[Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @CPACK_PACKAGE_NAME@
Upstream-Contact: @CPACK_PACKAGE_CONTACT@

Files: *
Copyright: @CALC_COPYRIGHT@
License: Expat
@CALC_LICENSE_TEXT@
]=])
file(CONFIGURE OUTPUT ${calc_deb_dir}/changelog @ONLY CONTENT
[=[@CPACK_PACKAGE_NAME@ (@CALC_DEB_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@, packaged from the project's own build.

 -- @CPACK_PACKAGE_CONTACT@  @CALC_RELEASE_DATE_RFC2822@
]=])
calc_gzip(debian_changelog ${calc_deb_dir}/changelog ${calc_deb_dir}/doc/changelog.Debian.gz)

# A component of its own, left out of a plain install and added back to the
# one package below.
install(FILES ${calc_deb_dir}/doc/copyright ${calc_deb_dir}/doc/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

include(CPack)
