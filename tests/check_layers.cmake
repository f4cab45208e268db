# The arrows between the layers, read from the sources' own #include lines (cmake -P).
#
# The build already refuses a header of a layer that a library does not link; this check also
# catches what the include roots cannot: a path that climbs out of its folder ("../"), a header
# of the same folder named without its layer (found next to the including file), and the system
# headers that only the SDL host may include.
#
#   cmake -DSOURCE_DIR=<repo> -P check_layers.cmake
#
# Each layer lists what its files may include: the layer's own folder first, then the layers
# beneath it. A quoted include must begin with one of them; a bare name is allowed only where
# listed (the generated build settings).
set(allowed_core "core/")
set(allowed_platform "platform/[^/]+$;core/")
set(allowed_platform_headless "platform/[^/]+$;platform/headless/;core/")
set(allowed_platform_sdl "platform/[^/]+$;platform/sdl/;core/")
set(allowed_state "state/;platform/[^/]+$;core/")
set(allowed_ui "ui/;state/;platform/[^/]+$;core/")
set(allowed_shell "shell/;ui/;state/;platform/[^/]+$;core/;build_settings.hpp")
set(allowed_ads "ads/;ui/;state/;platform/[^/]+$;core/;build_settings.hpp")
set(allowed_app "app/;ads/;shell/;ui/;state/;platform/[^/]+$;core/;build_settings.hpp")
# The program itself starts the SDL host.
set(allowed_app_main "${allowed_app};platform/sdl/")
set(system_only_sdl "SDL|curl/|fontconfig/")

set(layers core platform platform_headless platform_sdl state ui shell ads app)
set(faults "")
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.hpp)
foreach(file ${sources})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${file})
  get_filename_component(folder ${rel} DIRECTORY)
  string(REPLACE "/" "_" layer "${folder}")
  if(rel STREQUAL "app/main.cpp")
    set(layer app_main)
  endif()
  if(NOT DEFINED allowed_${layer})
    list(APPEND faults "${rel}: the folder ${folder} is no layer known to this check")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      set(ok FALSE)
      if(NOT target MATCHES "\\.\\.")
        foreach(prefix ${allowed_${layer}})
          if(target MATCHES "^${prefix}")
            set(ok TRUE)
          endif()
        endforeach()
      endif()
      if(NOT ok)
        list(APPEND faults "${rel}: #include \"${target}\" points against the arrows")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(target "${CMAKE_MATCH_1}")
      if(target MATCHES "^(${system_only_sdl})" AND NOT folder STREQUAL "platform/sdl")
        list(APPEND faults "${rel}: <${target}> belongs to the SDL host only")
      endif()
      if(target MATCHES "^(core|platform|state|ui|shell|ads|app)/")
        list(APPEND faults "${rel}: <${target}>: the project's headers are included with quotes")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "wrong-way includes:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files, every include points down")
