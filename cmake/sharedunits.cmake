# Units that several programs compile in (the generated lines and products of
# the tests and the benchmarks, the Qt application of the user-interface
# tests): kv_shared_unit compiles such a unit once per build, into an object
# library, and kv_share_units makes a program that lists it among its
# sources link those objects instead of compiling it again.

# kv_shared_unit(NAME SOURCE LIB...): the object library NAME of SOURCE,
# compiled with the usage requirements of LIB.
function(kv_shared_unit name source)
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  get_filename_component(path ${source} ABSOLUTE)
  set_property(GLOBAL APPEND PROPERTY KV_SHARED_UNIT_SOURCES ${path})
  set_property(GLOBAL APPEND PROPERTY KV_SHARED_UNIT_LIBRARIES ${name})
endfunction()

# kv_share_units(TARGET...): each TARGET links the object library of every
# shared unit among its sources, in place of the source.
function(kv_share_units)
  get_property(shared GLOBAL PROPERTY KV_SHARED_UNIT_SOURCES)
  get_property(libraries GLOBAL PROPERTY KV_SHARED_UNIT_LIBRARIES)
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(kept)
    set(replaced FALSE)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
      list(FIND shared ${path} index)
      if(index EQUAL -1)
        list(APPEND kept ${path})
      else()
        list(GET libraries ${index} library)
        target_link_libraries(${target} PRIVATE ${library})
        set(replaced TRUE)
      endif()
    endforeach()
    if(replaced)
      set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    endif()
  endforeach()
endfunction()
