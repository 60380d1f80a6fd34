# Included by the top-level CMakeLists.txt when KV_FUZZ is on: a clang build
# of the libFuzzer targets of tests/fuzz alone. Every object is instrumented
# for coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer,
# with line tables alone for the reports' stack traces; the test suite and the
# benchmarks are not built.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KV_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
if(NOT KV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KV_FUZZ brings its own sanitizers: leave KV_SANITIZE empty")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
  -gline-tables-only)
add_link_options(-fsanitize=address,undefined)
set(KV_BUILD_TESTS OFF)
set(KV_BUILD_BENCH OFF)
