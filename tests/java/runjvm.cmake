# Runs one Java test case in its own virtual machine and checks what the case
# cannot see of itself: its exit code, that -Xcheck:jni warned of nothing, and
# what the native code printed on the standard output: a text matching
# STDOUT_MATCHES, or nothing at all when it is not given; and, when
# STDERR_MATCHES is given, that the standard error matches it. The virtual
# machine starts all its compiler and garbage-collector threads at once
# rather than when its load calls for them, so that a case that counts the
# threads of the process sees only the libraries' threads come and go.
#
# With XCB the case's windows show on the X server that the test command
# started and named in KV_XCB_DISPLAY, which becomes the display of the
# virtual machine; without one the case is skipped, saying so.
#
#   cmake -DJAVA=... -DCLASSPATH=... -DLIBRARY_PATH=... -DMAIN=... [-DCASE=...]
#         [-DARG=...] [-DSTDOUT_MATCHES=regex] [-DSTDERR_MATCHES=regex] [-DXCB=ON] -P runjvm.cmake
if(XCB)
  if("$ENV{KV_XCB_DISPLAY}" STREQUAL "")
    message("SKIPPED: no X server for the xcb platform: KV_XCB_DISPLAY names none")
    return()
  endif()
  set(ENV{DISPLAY} "$ENV{KV_XCB_DISPLAY}")
endif()
execute_process(
  COMMAND ${JAVA} -Xcheck:jni -XX:-UseDynamicNumberOfCompilerThreads -XX:-UseDynamicNumberOfGCThreads
          -Djava.awt.headless=true -Djava.library.path=${LIBRARY_PATH} -cp ${CLASSPATH} ${MAIN} ${CASE} ${ARG}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the virtual machine ended with ${rc}")
endif()
if("${out}${err}" MATCHES "WARNING in native method|WARNING: JNI |FATAL ERROR in native method")
  message(FATAL_ERROR "-Xcheck:jni reported a fault")
endif()
if(DEFINED STDOUT_MATCHES)
  if(NOT out MATCHES "${STDOUT_MATCHES}")
    message(FATAL_ERROR "the standard output does not match '${STDOUT_MATCHES}'")
  endif()
elseif(NOT out STREQUAL "")
  message(FATAL_ERROR "the standard output is not empty")
endif()
if(DEFINED STDERR_MATCHES AND NOT err MATCHES "${STDERR_MATCHES}")
  message(FATAL_ERROR "the standard error does not match '${STDERR_MATCHES}'")
endif()
