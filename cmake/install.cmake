# @file install.cmake
# @brief Installs the calculator as a desktop program: the executable on the
#        PATH, its launcher entry, its icon in the hicolor theme, its AppStream
#        metadata for software centres and its manual page. Included by the
#        top-level CMakeLists.txt once every target exists; the Debian package
#        (cmake/package.cmake) ships exactly these files.
#
# Install:   cmake --install build [--prefix /usr/local]
# Uninstall: xargs rm -f < build/install_manifest.txt

include(GNUInstallDirs)

# The release this tree builds, in one place: it dates the manual page, the
# AppStream release and the Debian changelog.
set(CALC_RELEASE_DATE 2026-12-15)

# Directories the install creates are rwxr-xr-x whatever the umask of the
# person installing; a umask of 000 would otherwise leave bin/ world-writable.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Compresses a file at build time the way Debian ships documentation: gzip -9n
# stores no name or time stamp, so the same text always gives the same bytes.
# target: the build target that makes it; src: the file; out: the .gz to write.
function(calc_gzip target src out)
    string(REGEX REPLACE "\\.gz$" "" plain "${out}")
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${src} ${plain}
        COMMAND gzip -9nf ${plain}
        DEPENDS ${src}
        COMMENT "Compressing ${out}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# The plot windows' library is the program's own: it goes in a folder of the
# program's name (CALC_PLOT_LIBDIR, set with the targets), which the program
# finds relative to itself.
install(TARGETS orlek-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orlek-calc-plot LIBRARY DESTINATION ${CALC_PLOT_LIBDIR})
# A stripped install (cmake --install --strip, and the package) also drops the
# compilers' version notes, as Debian's own packaging tools do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:orlek-calc>\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CALC_PLOT_LIBDIR}/$<TARGET_FILE_NAME:orlek-calc-plot>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The SVG, and the sizes rendered from it at build time (icon/) for the desktops
# and panels that take a bitmap of the size they show.
install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS CALC_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/icon/orlek-calc-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orlek-calc.png)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/data/org.orlek.calculator.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/data/org.orlek.calculator.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/org.orlek.calculator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The page's tables separate their columns with "@", so only the two names
# of its title line are filled in, not every @...@ as configure_file would.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/orlek-calc.1)
file(READ ${PROJECT_SOURCE_DIR}/man/orlek-calc.1 calc_man_page)
string(REPLACE "@CALC_RELEASE_DATE@" "${CALC_RELEASE_DATE}" calc_man_page "${calc_man_page}")
string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" calc_man_page "${calc_man_page}")
# Written apart from man/, where calc_gzip compresses its own copy in place.
set(calc_dated_page ${PROJECT_BINARY_DIR}/man/dated/orlek-calc.1)
file(WRITE ${calc_dated_page}.new "${calc_man_page}")
file(COPY_FILE ${calc_dated_page}.new ${calc_dated_page} ONLY_IF_DIFFERENT)
file(REMOVE ${calc_dated_page}.new)
calc_gzip(man_page ${calc_dated_page} ${PROJECT_BINARY_DIR}/man/orlek-calc.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/orlek-calc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
