# Fails when the program would load libcurl before main(): named in its own NEEDED entries, or
# brought in by a library it needs (ldd's list, when there is ldd). Where libcurl is opened at
# run time (HEARTFILL_CURL_DLOPEN) it costs a start nothing until it is loaded on the side.
# Usage: cmake -DPROGRAM=path/to/heartfill -DREADELF=path/to/readelf [-DLDD=path/to/ldd]
#   -P check_no_curl_link.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} lists no NEEDED entries: not a dynamically linked program?")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*libcurl[^\n]*" curl "${dynamic}")
if(curl)
  list(JOIN curl "\n" lines)
  message(FATAL_ERROR "${PROGRAM} is linked against libcurl:\n${lines}")
endif()
if(LDD)
  execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LDD} ${PROGRAM} failed (${status})")
  endif()
  string(REGEX MATCHALL "[^\n]*libcurl[^\n]*" curl "${loaded}")
  if(curl)
    list(JOIN curl "\n" lines)
    message(FATAL_ERROR "a library ${PROGRAM} needs brings in libcurl:\n${lines}")
  endif()
endif()
