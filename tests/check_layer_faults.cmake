# The layers check, run over a tree of wrong includes (tests/data/layer_faults), fails and names
# each of them, and nothing that the layers allow.
#   cmake -DCHECK=check_layers.cmake -DFAULTS=<tree> -DGRAPH=<build>/layer_graph.cmake -P ...
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FAULTS} -DGRAPH=${GRAPH} -P ${CHECK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "the layers check passed a tree of wrong includes:\n${out}${err}")
endif()
set(expected
  "core/reaches_up.hpp: #include \"platform/types.hpp\" points against the arrows"
  "core/reads_settings.cpp: #include \"build_settings.hpp\" points against the arrows"
  "ui/climbs.cpp: #include \"../core/love_score.hpp\" points against the arrows"
  "shell/bare_name.cpp: #include \"menu.hpp\" points against the arrows"
  "state/sdl_outside.hpp: <SDL.h> belongs to the SDL host only"
  "ads/angle_brackets.cpp: <core/love_score.hpp>: the project's headers are included with quotes"
  "extra/stray.cpp: the folder extra is no layer of the build"
  "platform/reaches_host.cpp: #include \"platform/sdl/sdl_host.hpp\" points against the arrows"
  "platform/sdl/other_host.cpp: #include \"platform/headless/headless_host.hpp\" points against the arrows"
  "platform/sdl/reaches_app.cpp: #include \"ui/keyboard.hpp\" points against the arrows"
  "app/not_main.cpp: #include \"platform/sdl/sdl_host.hpp\" points against the arrows")
set(missing "")
foreach(fault ${expected})
  string(FIND "${err}" "${fault}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${fault}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the layers check did not find:${missing}\nit said:\n${err}")
endif()
foreach(allowed "shell/fine.cpp" "platform/sdl/fine.cpp" "app/main.cpp")
  string(FIND "${err}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layers check refused ${allowed}, whose includes the layers allow:\n${err}")
  endif()
endforeach()
list(LENGTH expected count)
message(STATUS "the layers check found all ${count} wrong includes")
