# The program's icon in the desktop's usual sizes, drawn at build time from the one SVG that the
# interface also shows (ui/public/roomvale.svg). Included from the window program's folder, so the
# PNGs can go into its resources (the window icon) as well as into the package.

set(ROOMVALE_ICON_SVG "${PROJECT_SOURCE_DIR}/ui/public/roomvale.svg")
set(ROOMVALE_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(ROOMVALE_ICON_SIZES 16 24 32 48 64 128 256 512)
set(ROOMVALE_ICON_PNGS "")

if(WIN32)
  # A Windows build machine may not have it; the program then runs without a window icon.
  find_program(ROOMVALE_RSVG_CONVERT rsvg-convert)
else()
  find_program(ROOMVALE_RSVG_CONVERT rsvg-convert REQUIRED)
endif()

if(ROOMVALE_RSVG_CONVERT)
  foreach(size IN LISTS ROOMVALE_ICON_SIZES)
    set(dir "${ROOMVALE_ICON_DIR}/${size}x${size}/apps")
    add_custom_command(
      OUTPUT "${dir}/roomvale.png"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND "${ROOMVALE_RSVG_CONVERT}" --width ${size} --height ${size} --output "${dir}/roomvale.png"
              "${ROOMVALE_ICON_SVG}"
      DEPENDS "${ROOMVALE_ICON_SVG}"
      COMMENT "Drawing the ${size}x${size} icon"
      VERBATIM)
    list(APPEND ROOMVALE_ICON_PNGS "${dir}/roomvale.png")
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the program is built without its window icon")
endif()
