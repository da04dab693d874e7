# Every file under assets/ is compiled in and read as ":/assets/...". New artwork only needs
# to be put in these folders; this one list picks it up. Included from the top level so that
# the Qt targets it finds are visible to every directory.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
file(GLOB_RECURSE _asset_files CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/audio/*
  ${CMAKE_CURRENT_LIST_DIR}/images/*
  ${CMAKE_CURRENT_LIST_DIR}/fonts/*
  ${CMAKE_CURRENT_LIST_DIR}/licenses/*
  ${CMAKE_CURRENT_LIST_DIR}/textures/*)
list(FILTER _asset_files EXCLUDE REGEX "README\\.md$")
add_library(zorvathan_assets STATIC ${CMAKE_CURRENT_LIST_DIR}/zorvathan_assets.cpp)
target_link_libraries(zorvathan_assets PUBLIC Qt6::Core PRIVATE zorvathan_warnings)
qt_add_resources(zorvathan_assets zorvathan_assets
  PREFIX "/"
  BASE ${CMAKE_CURRENT_LIST_DIR}/..
  FILES ${_asset_files})
