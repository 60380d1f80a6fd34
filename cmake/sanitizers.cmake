# Sanitizer flags for the whole tree; CI builds once with each. The sanitizer
# builds optimise at -O1, which the sanitizers' reports stay exact at, and
# keep line tables alone for their stack traces (-g1): they compile in about
# half the time of -O2 with full debug information. The options come after
# the build type's flags and so win over them.
if(KV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
elseif(KV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
elseif(NOT KV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KV_SANITIZE must be empty, address or thread, not '${KV_SANITIZE}'")
endif()
