# What the scripts that build share (sourced, not run): the configuration of
# the normal build in build/normal, the same in each of them, so that one
# reuses what another built; and the parallel jobs of the builds and tests.

# The normal build: optimised, with line tables alone for the debug
# information (-g1): enough for a stack trace, and a quarter less to compile
# than full -g.
normal_lines_only="-O2 -g1 -DNDEBUG"
normal_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$normal_lines_only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$normal_lines_only")

# The jobs of `cmake --build` and of ctest: one per processor, unless
# CMAKE_BUILD_PARALLEL_LEVEL (the builds) or CTEST_PARALLEL_LEVEL (the
# tests) says otherwise; cmake and ctest read those themselves.
build_jobs=()
if [[ -z ${CMAKE_BUILD_PARALLEL_LEVEL-} ]]; then
  build_jobs=(-j "$(nproc)")
fi
test_jobs=()
if [[ -z ${CTEST_PARALLEL_LEVEL-} ]]; then
  test_jobs=(-j "$(nproc)")
fi
