# The browser build (emcmake cmake): the C libraries are the static wasm libraries that
# web/deps.sh built from Debian's source packages, the set of its current recipe in
# HEARTFILL_WEB_DEPS_DIR, under the same target names the desktop's pkg-config modules give, so
# the layers link them alike. No fontconfig and no libcurl: the browser host bundles its fonts
# and fetches through the browser.

set(HEARTFILL_WEB_DEPS_DIR "${CMAKE_BINARY_DIR}/../deps" CACHE PATH
  "The folder of the sets of C libraries web/deps.sh builds for wasm")
get_filename_component(web_deps_dir "${HEARTFILL_WEB_DEPS_DIR}" ABSOLUTE)
# The set is named from the recipe's key, which only web/deps.sh knows: a changed recipe or
# another emcc configures again and links the new set, the old one left for whoever uses it.
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/web/deps.sh" --where "${web_deps_dir}"
  OUTPUT_VARIABLE web_deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE web_deps_found)
if(NOT web_deps_found EQUAL 0 OR web_deps STREQUAL "")
  message(FATAL_ERROR "web/deps.sh --where ${web_deps_dir} failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/deps.sh")
if(EXISTS "${EMSCRIPTEN_ROOT_PATH}/emscripten-version.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${EMSCRIPTEN_ROOT_PATH}/emscripten-version.txt")
endif()
if(NOT EXISTS "${web_deps}/stamp")
  message(FATAL_ERROR "no wasm libraries of the current recipe in ${web_deps}: "
    "run web/deps.sh ${web_deps_dir} first")
endif()

# heartfill_web_library(NAME INCLUDE_DIR LIBRARY...): an imported target over the built archives.
function(heartfill_web_library name include)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(archives "")
  foreach(lib ${ARGN})
    if(NOT EXISTS "${web_deps}/lib/lib${lib}.a")
      message(FATAL_ERROR "${web_deps}/lib/lib${lib}.a is missing: rebuild with web/deps.sh")
    endif()
    list(APPEND archives "${web_deps}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_deps}/include/${include}"
    INTERFACE_LINK_LIBRARIES "${archives}")
endfunction()

# The program's own code with wasm's 128-bit vectors: the blends and pixel copies written on the
# compiler's vector types (and the loops it vectorises) otherwise become a scalar operation a
# lane, several times slower on the frames that touch the whole surface. Every browser of the
# last few years runs them.
add_compile_options(-msimd128)

heartfill_web_library(PkgConfig::UNIBREAK "" unibreak)
heartfill_web_library(PkgConfig::SDL2 SDL2 SDL2)
heartfill_web_library(PkgConfig::SDL2_TTF SDL2 SDL2_ttf harfbuzz freetype z)
heartfill_web_library(PkgConfig::SDL2_IMAGE SDL2 SDL2_image png16 z)
heartfill_web_library(PkgConfig::PNG "" png16 z)
