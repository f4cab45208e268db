# Fails when a test program lists a parameterised case by the raw bytes of its parameter
# ("GetParam() = 24-byte object <...>"), which happens when its parameter type has no PrintTo.
# Usage: cmake -DPROGRAM=path/to/test_program -P check_test_names.cmake
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status})")
endif()
string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" raw "${listing}")
if(raw)
  list(JOIN raw "\n" lines)
  message(FATAL_ERROR "cases named by raw bytes (give their parameter type a PrintTo):\n${lines}")
endif()
