# One CPack configuration for both systems: a Debian package built and checked here, and the
# settings of a Windows installer (NSIS, or WiX with -G WIX) for a Windows build machine.
# The version is the project's; the About page takes the same one.

set(CPACK_PACKAGE_NAME "roomvale")
set(CPACK_PACKAGE_VENDOR "VirazUrir Studio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ROOMVALE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ROOMVALE_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop program that runs one small hotel")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Roomvale runs one small hotel from a single computer: the room board,"
    "registration and check-in, check-out with a GST invoice, the guest register,"
    "a double-entry book of accounts, hotel stores and a restaurant. The hotel's"
    "data stays on this computer, in the folders chosen at first start.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Roomvale")
set(CPACK_PACKAGE_EXECUTABLES "roomvale" "Roomvale")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")

if(WIN32)
  set(CPACK_GENERATOR "NSIS")
  # NSIS: Program Files\Roomvale, a Start menu entry for the window program, an uninstaller that
  # removes only what it installed (the data lives in %APPDATA%\Roomvale or the chosen folders).
  set(CPACK_NSIS_PACKAGE_NAME "Roomvale ${PROJECT_VERSION}")
  set(CPACK_NSIS_DISPLAY_NAME "Roomvale")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\roomvale.exe")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_URL_INFO_ABOUT "${ROOMVALE_PACKAGE_HOMEPAGE}")
  set(CPACK_NSIS_CONTACT "${ROOMVALE_PACKAGE_MAINTAINER}")
  set(CPACK_NSIS_MODIFY_PATH OFF)
  # WiX: one fixed upgrade code, so a newer installer replaces an older one.
  set(CPACK_WIX_UPGRADE_GUID "634CD85B-6701-4361-870F-C1E4EB1A417D")
  set(CPACK_WIX_PROGRAM_MENU_FOLDER "Roomvale")
else()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  # roomvale_<version>_<arch>.deb
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded at run time, so the shared-library scan cannot see them: the web engine's own process,
  # and its resources and locales.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, libqt6webengine6-data")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
endif()

include(CPack)
