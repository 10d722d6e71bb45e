# @file install.cmake
# @brief Installs the calculator as a desktop program: the executable on the
#        PATH, its launcher entry, its icon in the hicolor theme and its manual
#        page. Included by the top-level CMakeLists.txt once every target exists.
#
# Install:   cmake --install build [--prefix /usr/local]
# Uninstall: xargs rm -f < build/install_manifest.txt

include(GNUInstallDirs)

# Directories the install creates are rwxr-xr-x whatever the umask of the
# person installing; a umask of 000 would otherwise leave bin/ world-writable.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS orlek-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Scalable only: the theme renders every size from the one SVG.
install(FILES ${PROJECT_SOURCE_DIR}/data/orlek-calc.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/data/org.orlek.calculator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${PROJECT_SOURCE_DIR}/man/orlek-calc.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
