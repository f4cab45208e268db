# The arrows between the layers, read from the sources' own #include lines (cmake -P).
#
# The build already refuses a header of a layer that a library does not link; this check also
# catches what the include roots cannot: a path that climbs out of its folder ("../"), a header
# of the same folder named without its layer (found next to the including file), a file in a
# folder that is no layer, a project header included with angle brackets, and the system
# headers that only the SDL host may include (and emscripten's, which only the browser host
# beside it may).
#
#   cmake -DSOURCE_DIR=<repo> -DGRAPH=<build>/layer_graph.cmake -P check_layers.cmake
#
# The arrows are not written here: GRAPH is the layer graph that cmake/Layers.cmake writes from
# the layer declarations in CMakeLists.txt. A file belongs to the program whose one source it
# is, else to the layer of its folder; it may include the paths its target owns and those of
# every target the target links (privately or publicly), and of those targets' public links in
# turn, as the build's include scope gives them. A quoted include must match one of them.
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)
include(${GRAPH})
set(system_only_sdl "SDL|curl/|fontconfig/")
set(system_only_web "emscripten")
# The project's top folders, whose headers are included with quotes.
set(project_folders "")
foreach(target ${graph_targets})
  if(${target}_owns MATCHES "^folder:([^/]+)")
    list(APPEND project_folders ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES project_folders)
list(JOIN project_folders "|" project_folders)

# The targets whose headers `target` sees: itself, what it links, and their public links.
function(visible_from target out)
  set(seen ${target})
  set(todo ${${target}_public} ${${target}_private})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT DEFINED ${next}_owns OR next IN_LIST seen)
      continue()  # a library outside the project (SDL, libunibreak)
    endif()
    list(APPEND seen ${next})
    list(APPEND todo ${${next}_public})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.hpp)
foreach(file ${sources})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${file})
  get_filename_component(folder ${rel} DIRECTORY)
  set(owner "")
  foreach(target ${graph_targets})
    if(${target}_owns STREQUAL "file:${rel}")
      set(owner ${target})
    elseif(${target}_owns STREQUAL "folder:${folder}" AND owner STREQUAL "")
      set(owner ${target})
    endif()
  endforeach()
  if(owner STREQUAL "")
    list(APPEND faults "${rel}: the folder ${folder} is no layer of the build")
    continue()
  endif()
  visible_from(${owner} visible)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      set(ok FALSE)
      if(NOT header MATCHES "\\.\\.")
        foreach(target ${visible})
          if(NOT ${target}_includes STREQUAL "" AND header MATCHES "${${target}_includes}")
            set(ok TRUE)
          endif()
        endforeach()
      endif()
      if(NOT ok)
        list(APPEND faults "${rel}: #include \"${header}\" points against the arrows")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "^(${system_only_sdl})" AND NOT folder STREQUAL "platform/sdl")
        list(APPEND faults "${rel}: <${header}> belongs to the SDL host only")
      endif()
      if(header MATCHES "^(${system_only_web})" AND NOT folder STREQUAL "platform/web")
        list(APPEND faults "${rel}: <${header}> belongs to the browser host only")
      endif()
      if(header MATCHES "^(${project_folders})/")
        list(APPEND faults "${rel}: <${header}>: the project's headers are included with quotes")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  foreach(fault ${faults})
    message("${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} wrong-way include(s), listed above")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files, every include points down")
