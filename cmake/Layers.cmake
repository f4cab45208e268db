# One library per layer, each with its own include root in the build tree.
#
# heartfill_layer(TARGET FOLDER [HEADERS_ONLY] [EXCLUDE file...] [PUBLIC dep...] [PRIVATE dep...])
# builds src/FOLDER/*.cpp (minus EXCLUDE) into TARGET, a static library, or an INTERFACE library
# while the folder holds no sources yet (a header-only layer, or one still to be written).
#
# Include scope: TARGET exposes only <build>/include/TARGET, in which FOLDER links to
# src/FOLDER, so `#include "FOLDER/x.hpp"` resolves for TARGET and for whoever links it, and for
# nobody else; no target sees src/ as a whole. HEADERS_ONLY links the folder's headers one by
# one instead of the folder itself, so that the subfolders (platform/sdl, platform/headless) stay
# hidden behind their own libraries. The links are made again at every configure, and a glob
# that finds a new header or source configures again.

set(HEARTFILL_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# The generated build settings (cmake/BuildSettings.cmake), for the layers that read them.
add_library(heartfill_build_settings INTERFACE)
target_include_directories(heartfill_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)

function(heartfill_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 L "HEADERS_ONLY" "" "EXCLUDE;PUBLIC;PRIVATE")
  set(src ${CMAKE_SOURCE_DIR}/src/${folder})
  set(root ${HEARTFILL_INCLUDE_ROOT}/${target})
  set(link ${root}/${folder})
  get_filename_component(link_parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  # Only links are ever removed here, never what they point at.
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  endif()
  if(L_HEADERS_ONLY)
    file(MAKE_DIRECTORY ${link})
    file(GLOB old_links LIST_DIRECTORIES false ${link}/*)
    foreach(old ${old_links})
      if(IS_SYMLINK ${old})
        file(REMOVE ${old})
      endif()
    endforeach()
    file(GLOB headers CONFIGURE_DEPENDS ${src}/*.hpp)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${link}/${name} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${src} ${link} SYMBOLIC)
    # Headers only matter to the glob so that a new one configures again.
    file(GLOB headers CONFIGURE_DEPENDS ${src}/*.hpp)
  endif()

  file(GLOB sources CONFIGURE_DEPENDS ${src}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${src}/${excluded})
  endforeach()
  # Programs that build a layer's sources their own way (the fuzz targets) read them here.
  set(${target}_SOURCES ${sources} PARENT_SCOPE)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${L_PUBLIC})
  endif()
endfunction()
