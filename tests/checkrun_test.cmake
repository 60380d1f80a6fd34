# What checkrun.cmake lets pass and what it fails, and why, on small shell
# programs: a program that prints the text and then crashes, or ends with
# another code, fails however well its text matches.
#
#   cmake -DCHECKRUN=path/to/checkrun.cmake -P checkrun_test.cmake

# expect(OUTCOME EXIT STREAM REGEX SCRIPT): checkrun.cmake, expecting EXIT
# and STREAM (STDOUT, STDERR or none) to match REGEX, on `sh -c SCRIPT`;
# OUTCOME is "passes" or the reason its failure must give.
function(expect outcome exit stream regex script)
  set(definitions -DEXIT=${exit})
  if(NOT stream STREQUAL "none")
    list(APPEND definitions "-D${stream}_MATCHES=${regex}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${definitions} -P ${CHECKRUN} -- sh -c "${script}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(outcome STREQUAL "passes")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "'${script}' (exit ${exit}, ${stream} '${regex}') failed:\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "'${script}' (exit ${exit}, ${stream} '${regex}') passed")
  elseif(NOT err MATCHES "${outcome}")
    message(SEND_ERROR "'${script}' (exit ${exit}, ${stream} '${regex}') failed without '${outcome}':\n${err}")
  endif()
endfunction()

expect(passes 0 STDOUT "^the text\n$" "echo the text")
expect(passes 3 STDERR "the text" "echo the text >&2 && exit 3")
expect(passes 0 none "" "true")
expect("the program ended with '[^']+', not 0" 0 STDOUT "the text" "echo the text && kill -ABRT $$")
expect("the program ended with '[^']+', not 0" 0 STDOUT "the text" "echo the text && kill -SEGV $$")
expect("the program ended with '1', not 0" 0 STDOUT "the text" "echo the text && exit 1")
expect("the program ended with '0', not 3" 3 STDERR "the text" "echo the text >&2")
expect("the standard output does not match 'the text'" 0 STDOUT "the text" "echo another text")
expect("the standard error does not match 'the text'" 0 STDERR "the text" "echo the text")
