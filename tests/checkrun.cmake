# Runs a program and checks how it ended: its exit code is EXIT (a signal
# never is), its standard output matches STDOUT_MATCHES and its standard
# error STDERR_MATCHES, each when given. Both streams are printed, for the
# test's log.
#
#   cmake -DEXIT=n [-DSTDOUT_MATCHES=regex] [-DSTDERR_MATCHES=regex] -P checkrun.cmake -- PROGRAM [ARG...]
#
# A ctest property PASS_REGULAR_EXPRESSION would look at the output alone: a
# program that printed the text and then crashed would pass.
include(${CMAKE_CURRENT_LIST_DIR}/scriptcommand.cmake)
kv_script_command(command)
if(NOT command)
  message(FATAL_ERROR "no program to run after --")
endif()
if(NOT DEFINED EXIT)
  message(FATAL_ERROR "no exit code to expect (-DEXIT=n)")
endif()

execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "the program ended with '${rc}', not ${EXIT}")
endif()
if(DEFINED STDOUT_MATCHES AND NOT out MATCHES "${STDOUT_MATCHES}")
  message(FATAL_ERROR "the standard output does not match '${STDOUT_MATCHES}'")
endif()
if(DEFINED STDERR_MATCHES AND NOT err MATCHES "${STDERR_MATCHES}")
  message(FATAL_ERROR "the standard error does not match '${STDERR_MATCHES}'")
endif()
