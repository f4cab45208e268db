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

# The arrows between the layers are written once, as the link lists of the heartfill_layer and
# heartfill_program calls. The build enforces them (a library sees only the headers of what it
# links), and each call also records them in the layer graph that heartfill_write_layer_graph
# writes for the layers check (tests/check_layers.cmake), which reads every #include for what
# the build cannot see. Graph entries per target: its folder (or its one source file), the
# #include paths it owns as a regular expression, and the targets it links publicly and
# privately.
set_property(GLOBAL PROPERTY HEARTFILL_LAYER_GRAPH "")

function(heartfill_graph_entry target owns includes public private)
  string(CONCAT entry "list(APPEND graph_targets ${target})\n"
    "set(${target}_owns \"${owns}\")\n"
    "set(${target}_includes \"${includes}\")\n"
    "set(${target}_public \"${public}\")\n"
    "set(${target}_private \"${private}\")\n")
  set_property(GLOBAL APPEND_STRING PROPERTY HEARTFILL_LAYER_GRAPH "${entry}")
endfunction()

# The generated build settings (cmake/BuildSettings.cmake), for the layers that read them: the
# one header that is included by its bare name.
add_library(heartfill_build_settings INTERFACE)
target_include_directories(heartfill_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
heartfill_graph_entry(heartfill_build_settings "" "^build_settings\\\\.hpp$" "" "")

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
  if(L_HEADERS_ONLY)
    set(includes "^${folder}/[^/]+$")
  else()
    set(includes "^${folder}/")
  endif()
  heartfill_graph_entry(${target} "folder:${folder}" "${includes}" "${L_PUBLIC}" "${L_PRIVATE}")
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

# heartfill_program(TARGET SOURCE LINKS lib...): a program of one source file in a layer's
# folder that the layer's library leaves out (EXCLUDE); the file sees what the program links.
function(heartfill_program target source)
  cmake_parse_arguments(PARSE_ARGV 2 P "" "" "LINKS")
  add_executable(${target} ${CMAKE_SOURCE_DIR}/src/${source})
  target_link_libraries(${target} PRIVATE ${P_LINKS})
  heartfill_graph_entry(${target} "file:${source}" "" "" "${P_LINKS}")
endfunction()

# Writes the graph the calls above recorded, as a CMake script that sets graph_targets and, for
# each target, <target>_owns, _includes, _public and _private.
function(heartfill_write_layer_graph file)
  get_property(graph GLOBAL PROPERTY HEARTFILL_LAYER_GRAPH)
  file(WRITE ${file} "# Written by cmake/Layers.cmake from the layer declarations.\n${graph}")
endfunction()
