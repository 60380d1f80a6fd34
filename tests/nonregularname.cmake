# Runs a program on a name that is no regular file, through checkrun.cmake:
# the name comes first among the program's arguments, and the program must
# end at once, with exit code EXIT, saying "'NAME' is not a regular file."
# on its standard error. A program that waits on the name is stopped after
# TIMEOUT seconds (10 unless given), and fails.
#
#   cmake -DKIND=kind -DWORK=folder -DCHECKRUN=path -DEXIT=n [-DTIMEOUT=s] -P nonregularname.cmake -- PROGRAM [ARG...]
#
# KIND: fifo, link (a symbolic link to a fifo), folder, zero (/dev/zero).
# The fifo, the link and the folder are made afresh in WORK.
include(${CMAKE_CURRENT_LIST_DIR}/scriptcommand.cmake)
kv_script_command(command)
if(NOT command OR NOT DEFINED KIND OR NOT DEFINED WORK OR NOT DEFINED CHECKRUN OR NOT DEFINED EXIT)
  message(FATAL_ERROR "usage: cmake -DKIND=kind -DWORK=folder -DCHECKRUN=path -DEXIT=n -P nonregularname.cmake -- PROGRAM [ARG...]")
endif()
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 10)
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(KIND STREQUAL "fifo" OR KIND STREQUAL "link")
  set(name "${WORK}/line.fifo")
  execute_process(COMMAND mkfifo "${name}" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "no fifo ${name}: ${made}")
  endif()
  if(KIND STREQUAL "link")
    file(CREATE_LINK "${name}" "${WORK}/line.tsv" SYMBOLIC)
    set(name "${WORK}/line.tsv")
  endif()
elseif(KIND STREQUAL "folder")
  set(name "${WORK}/line.folder")
  file(MAKE_DIRECTORY "${name}")
elseif(KIND STREQUAL "zero")
  set(name /dev/zero)
else()
  message(FATAL_ERROR "no kind of name '${KIND}'")
endif()

list(POP_FRONT command program)
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "'${name}' is not a regular file.")
execute_process(COMMAND ${CMAKE_COMMAND} -DEXIT=${EXIT} "-DSTDERR_MATCHES=${pattern}" -P ${CHECKRUN}
  -- ${program} ${name} ${command}
  RESULT_VARIABLE rc TIMEOUT ${TIMEOUT})
file(REMOVE_RECURSE "${WORK}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${program} on ${name}: ${rc}")
endif()
