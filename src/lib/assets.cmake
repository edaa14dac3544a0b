# The built-in asset table. The lookup rules are plain C++ (tested on their own); the table itself
# is generated at build time from the interface build (dist/) by rv-assetgen.

add_library(roomvale_asset_lookup STATIC ${CMAKE_CURRENT_LIST_DIR}/assets.cpp)
target_include_directories(roomvale_asset_lookup PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(roomvale_asset_lookup PUBLIC PkgConfig::BROTLI)

add_executable(rv-assetgen ${CMAKE_CURRENT_LIST_DIR}/../tools/assetgen.cpp)
target_link_libraries(rv-assetgen PRIVATE PkgConfig::BROTLI)

file(GLOB_RECURSE ROOMVALE_DIST_FILES CONFIGURE_DEPENDS "${ROOMVALE_DIST_DIR}/*")
set(ROOMVALE_ASSETS_CPP "${CMAKE_BINARY_DIR}/generated/assets_data.cpp")
add_custom_command(
  OUTPUT "${ROOMVALE_ASSETS_CPP}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND rv-assetgen "${ROOMVALE_DIST_DIR}" "${ROOMVALE_ASSETS_CPP}"
  DEPENDS rv-assetgen ${ROOMVALE_DIST_FILES}
  COMMENT "Packing the interface into the asset table"
  VERBATIM)
add_library(roomvale_assets STATIC "${ROOMVALE_ASSETS_CPP}")
target_link_libraries(roomvale_assets PUBLIC roomvale_asset_lookup)
