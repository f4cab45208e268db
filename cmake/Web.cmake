# The browser build (emcmake cmake): the C libraries come from HEARTFILL_WEB_DEPS, the static
# wasm libraries that web/deps.sh built from Debian's source packages, under the same target
# names the desktop's pkg-config modules give, so the layers link them alike. No fontconfig and
# no libcurl: the browser host bundles its fonts and fetches through the browser.

set(HEARTFILL_WEB_DEPS "${CMAKE_BINARY_DIR}/../deps/prefix" CACHE PATH
  "The C libraries built for wasm by web/deps.sh")
get_filename_component(web_deps "${HEARTFILL_WEB_DEPS}" ABSOLUTE)
if(NOT EXISTS "${web_deps}/stamp")
  message(FATAL_ERROR "no wasm libraries in ${web_deps}: run web/deps.sh ${web_deps} first")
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
