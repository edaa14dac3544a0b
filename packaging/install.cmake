# Where an installation puts the programs and the desktop's pieces. Included from the window
# program's folder (the Qt deployment helpers need Qt's variables of that folder).
include(GNUInstallDirs)

# Installed folders are 0755 whatever the builder's umask is.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # Program Files\Roomvale\bin: the two programs and, through windeployqt, the Qt libraries,
  # QtWebEngineProcess.exe, its resources and locales. The program folder is read-only there, so
  # the data goes to the per-user folder (%APPDATA%\Roomvale\data).
  install(TARGETS roomvale roomvale-cmd RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # Qt's documented route to windeployqt from CMake (Qt 6.4 spells the output FILENAME_VARIABLE).
  qt_generate_deploy_app_script(TARGET roomvale FILENAME_VARIABLE roomvale_deploy_script)
  install(SCRIPT "${roomvale_deploy_script}")
  # The MSVC run-time libraries beside the programs (CMake's own module for this).
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${CMAKE_INSTALL_BINDIR}")
  include(InstallRequiredSystemLibraries)
  return()
endif()

# /usr/lib/roomvale holds both programs: the folder of the program file is its default data folder,
# and /usr/bin is no place for that. /usr/bin/roomvale is a relative link, so the programs also run
# from a package unpacked anywhere.
set(ROOMVALE_PROGRAM_DIR "lib/roomvale")
install(TARGETS roomvale roomvale-cmd RUNTIME DESTINATION "${ROOMVALE_PROGRAM_DIR}")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
file(CREATE_LINK "../${ROOMVALE_PROGRAM_DIR}/roomvale" "${CMAKE_BINARY_DIR}/packaging/roomvale" SYMBOLIC)
install(FILES "${CMAKE_BINARY_DIR}/packaging/roomvale" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/packaging/roomvale.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${ROOMVALE_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size IN LISTS ROOMVALE_ICON_SIZES)
  install(FILES "${ROOMVALE_ICON_DIR}/${size}x${size}/apps/roomvale.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# Debian's documentation: the copyright, a changelog naming this version, and the manual page,
# the last two compressed the way Debian wants (gzip -9n: no name or time stamp inside).
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/roomvale.1" "${CMAKE_BINARY_DIR}/packaging/roomvale.1" COPYONLY)
find_program(ROOMVALE_GZIP gzip REQUIRED)
set(roomvale_gzipped "")
foreach(name IN ITEMS changelog roomvale.1)
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/packaging/${name}.gz"
    COMMAND "${ROOMVALE_GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/packaging/${name}"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/${name}"
    VERBATIM)
  list(APPEND roomvale_gzipped "${CMAKE_BINARY_DIR}/packaging/${name}.gz")
endforeach()
add_custom_target(roomvale_docs ALL DEPENDS ${roomvale_gzipped})
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/roomvale")
install(FILES "${CMAKE_BINARY_DIR}/packaging/roomvale.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
