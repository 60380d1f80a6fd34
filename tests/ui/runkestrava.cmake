# Runs the host program kestrava on one line file and checks how it ended:
# its exit code is EXIT (a signal never is) and its standard error matches
# STDERR_MATCHES.
#
#   cmake -DKESTRAVA=... -DLINE=... -DEXIT=n -DSTDERR_MATCHES=regex -P runkestrava.cmake
execute_process(COMMAND ${KESTRAVA} ${LINE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "kestrava ended with '${rc}', not ${EXIT}")
endif()
if(NOT err MATCHES "${STDERR_MATCHES}")
  message(FATAL_ERROR "the standard error does not match '${STDERR_MATCHES}'")
endif()
