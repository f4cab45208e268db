# Fails when the program would load libcurl before main(): named in its own NEEDED entries, or
# brought in by a library it needs (ldd's list, when there is ldd). Where libcurl is opened at
# run time (HEARTFILL_CURL_DLOPEN) it costs a start nothing until it is loaded on the side.
# Usage: cmake -DPROGRAM=path/to/heartfill -DREADELF=path/to/readelf [-DLDD=path/to/ldd]
#   -P check_no_curl_link.cmake

# Runs TOOL [ARGS...] on the program into `out`, failing the check when it fails.
function(run_on_program out tool)
  execute_process(COMMAND ${tool} ${ARGN} ${PROGRAM} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tool} ${ARGN} ${PROGRAM} failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Fails with `why` and the lines of `text` that match `pattern`, when there are any.
function(refuse_lines text pattern why)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  if(found)
    list(JOIN found "\n" lines)
    message(FATAL_ERROR "${why}:\n${lines}")
  endif()
endfunction()

run_on_program(dynamic ${READELF} -d)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} lists no NEEDED entries: not a dynamically linked program?")
endif()
refuse_lines("${dynamic}" "\\(NEEDED\\)[^\n]*libcurl[^\n]*" "${PROGRAM} is linked against libcurl")
if(LDD)
  run_on_program(loaded ${LDD})
  refuse_lines("${loaded}" "[^\n]*libcurl[^\n]*" "a library ${PROGRAM} needs brings in libcurl")
endif()
