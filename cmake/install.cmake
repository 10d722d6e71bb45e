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

install(TARGETS orlek-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) also drops the
# compilers' version notes, as Debian's own packaging tools do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:orlek-calc>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Scalable only: the theme renders every size from the one SVG.
install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/data/org.orlek.calculator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

calc_gzip(man_page ${PROJECT_SOURCE_DIR}/man/orlek-calc.1 ${PROJECT_BINARY_DIR}/man/orlek-calc.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/orlek-calc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
